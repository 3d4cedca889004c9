// Writes the TypeScript types of the API and its route table from the contract's .proto files.
//
//   [PROTOC=/path/to/protoc] node gen-api.mjs PROTO_ROOT OUT_DIR
//
// protoc compiles every .proto under PROTO_ROOT into one descriptor set; from it come
//   OUT_DIR/api.ts     one namespace per package ("admin", "content.video.album", ...) holding an
//                      interface per message and a number union per enum, as the server's JSON
//                      writes them: proto field names, 64-bit integers and bytes (base64) as
//                      strings, enums as numbers, every field present, an unset message as null;
//   OUT_DIR/routes.ts  every operation that carries a route: path → verb, operation name, and
//                      (as types) its request and reply messages;
//   OUT_DIR/rules.ts   the field rules of every message that has some (lengths, bounds, item
//                      counts, patterns), so forms check what the server will check.
// Files are rewritten only when their text changes, so the builds that depend on them stay put.
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, readdirSync, writeFileSync, existsSync } from 'node:fs'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, relative } from 'node:path'
import { createFileRegistry, fromBinary, getOption, ScalarType } from '@bufbuild/protobuf'
import { FileDescriptorSetSchema } from '@bufbuild/protobuf/wkt'

const [protoRoot, outDir] = process.argv.slice(2)
if (!protoRoot || !outDir) {
  console.error('usage: gen-api.mjs PROTO_ROOT OUT_DIR')
  process.exit(2)
}

function protoFiles(dir) {
  const out = []
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name)
    if (e.isDirectory()) out.push(...protoFiles(p))
    else if (e.name.endsWith('.proto')) out.push(relative(protoRoot, p))
  }
  return out.sort()
}

const tmp = mkdtempSync(join(tmpdir(), 'lr-gen-api-'))
let set
try {
  const setFile = join(tmp, 'api.pb')
  execFileSync(
    process.env.PROTOC || 'protoc',
    [`-I${protoRoot}`, '--include_imports', `--descriptor_set_out=${setFile}`, ...protoFiles(protoRoot)],
    { stdio: ['ignore', 'inherit', 'inherit'] },
  )
  set = fromBinary(FileDescriptorSetSchema, readFileSync(setFile))
} finally {
  rmSync(tmp, { recursive: true, force: true })
}
const registry = createFileRegistry(set)
const httpRule = registry.getExtension('lumenreel.http')
if (!httpRule) throw new Error('the route option lumenreel.http is not declared')
const fieldRule = registry.getExtension('lumenreel.rules')
if (!fieldRule) throw new Error('the field option lumenreel.rules is not declared')

// The contract's files: those declaring a service, and every file they reach, except the
// option declarations and protobuf's own.
const files = [...registry.files].filter(
  (f) => !f.name.startsWith('google/') && f.proto.package !== 'lumenreel',
)
const servicePackages = files.filter((f) => f.services.length > 0).map((f) => f.proto.package)
// The namespaces drop the package prefix that every service shares ("api.x.v1").
const prefix = commonPrefix(servicePackages.map((p) => p.split('.')))
function commonPrefix(lists) {
  const first = lists[0] ?? []
  let n = first.length
  for (const l of lists) {
    let i = 0
    while (i < n && i < l.length && l[i] === first[i]) i++
    n = i
  }
  // Keep at least one segment per package.
  const shortest = Math.min(...lists.map((l) => l.length))
  return first.slice(0, Math.min(n, shortest - 1))
}

function tsName(typeName) {
  const parts = typeName.split('.')
  for (let i = 0; i < prefix.length; i++) {
    if (parts[i] !== prefix[i]) throw new Error(`${typeName} lies outside the contract's packages`)
  }
  return parts.slice(prefix.length).join('.')
}

// Every name a namespace declares, to check that a qualified reference is not shadowed.
const declared = new Map() // namespace path → Set of names
function declare(ns, name) {
  if (!declared.has(ns)) declared.set(ns, new Set())
  declared.get(ns).add(name)
}
for (const f of files) {
  const ns = tsName(f.proto.package + '.x').split('.').slice(0, -1)
  for (let i = 0; i < ns.length; i++) declare(ns.slice(0, i).join('.'), ns[i])
  const walk = (scope, msgs, enums) => {
    for (const e of enums) declare(scope, e.name)
    for (const m of msgs) {
      declare(scope, m.name)
      walk(scope ? `${scope}.${m.name}` : m.name, m.nestedMessages, m.nestedEnums)
    }
  }
  walk(ns.join('.'), f.messages, f.enums)
}
function reference(fromScope, typeName) {
  const name = tsName(typeName)
  const head = name.split('.')[0]
  const scopes = fromScope.split('.')
  for (let i = scopes.length; i > 0; i--) {
    const scope = scopes.slice(0, i).join('.')
    if (declared.get(scope)?.has(head) && !name.startsWith(scope + '.')) {
      throw new Error(`${name} is shadowed inside ${scope}`)
    }
  }
  return name
}

function scalarType(t) {
  switch (t) {
    case ScalarType.INT64:
    case ScalarType.UINT64:
    case ScalarType.SINT64:
    case ScalarType.FIXED64:
    case ScalarType.SFIXED64:
    case ScalarType.BYTES:
    case ScalarType.STRING:
      return 'string'
    case ScalarType.BOOL:
      return 'boolean'
    default:
      return 'number'
  }
}

function fieldType(scope, f) {
  const one = (kind, scalar, en, msg) => {
    if (kind === 'scalar') return scalarType(scalar)
    if (kind === 'enum') return reference(scope, en.typeName)
    return reference(scope, msg.typeName)
  }
  switch (f.fieldKind) {
    case 'scalar':
      return scalarType(f.scalar)
    case 'enum':
      return reference(scope, f.enum.typeName)
    case 'message':
      return `${reference(scope, f.message.typeName)} | null`
    case 'list':
      return `${one(f.listKind, f.scalar, f.enum, f.message)}[]`
    case 'map':
      return `Record<string, ${one(f.mapKind, f.scalar, f.enum, f.message)}>`
  }
  throw new Error(`unknown field kind ${f.fieldKind}`)
}

function emitEnum(e, indent) {
  const values = e.values.map((v) => `${v.number} /* ${v.name} */`).join(' | ')
  return `${indent}export type ${e.name} = ${values}\n`
}

function emitMessage(m, scope, indent) {
  const inner = scope ? `${scope}.${m.name}` : m.name
  let out = `${indent}export interface ${m.name} {\n`
  for (const f of m.fields) {
    // Unset oneof members and proto3 optional fields are left out of the reply.
    const optional = f.oneof !== undefined || f.proto.proto3Optional ? '?' : ''
    out += `${indent}  ${f.name}${optional}: ${fieldType(inner, f)}\n`
  }
  out += `${indent}}\n`
  const nested = m.nestedMessages.filter((n) => !n.proto.options?.mapEntry)
  if (nested.length > 0 || m.nestedEnums.length > 0) {
    out += `${indent}export namespace ${m.name} {\n`
    for (const e of m.nestedEnums) out += emitEnum(e, indent + '  ')
    for (const n of nested) out += emitMessage(n, inner, indent + '  ')
    out += `${indent}}\n`
  }
  return out
}

// Files grouped by namespace, in name order, so the output does not depend on protoc's order.
const byNamespace = new Map()
for (const f of files) {
  const ns = tsName(f.proto.package + '.x').split('.').slice(0, -1).join('.')
  if (!byNamespace.has(ns)) byNamespace.set(ns, [])
  byNamespace.get(ns).push(f)
}
let api = '// Generated by web/shared/scripts/gen-api.mjs from api/**/*.proto; do not edit.\n'
api += '/* eslint-disable */\n'
for (const ns of [...byNamespace.keys()].sort()) {
  api += `\nexport namespace ${ns} {\n`
  for (const f of byNamespace.get(ns).sort((a, b) => a.name.localeCompare(b.name))) {
    for (const e of f.enums) api += emitEnum(e, '  ')
    for (const m of f.messages) api += emitMessage(m, ns, '  ')
  }
  api += '}\n'
}

const routes = []
for (const f of files) {
  for (const s of f.services) {
    for (const m of s.methods) {
      const rule = getOption(m, httpRule)
      const verb = rule?.pattern?.case
      if (verb !== 'get' && verb !== 'post') continue
      routes.push({
        path: rule.pattern.value,
        verb: verb.toUpperCase(),
        op: `${s.name}.${m.name}`,
        req: tsName(m.input.typeName),
        res: tsName(m.output.typeName),
      })
    }
  }
}
routes.sort((a, b) => a.path.localeCompare(b.path))
for (let i = 1; i < routes.length; i++) {
  if (routes[i].path === routes[i - 1].path) {
    throw new Error(`two operations on ${routes[i].path}: ${routes[i - 1].op}, ${routes[i].op}`)
  }
}
let table = '// Generated by web/shared/scripts/gen-api.mjs from api/**/*.proto; do not edit.\n'
table += "import type * as api from './api'\n\n"
table += 'export type Verb = \'GET\' | \'POST\'\n\n'
table += '/** Every routed operation: its verb and operation name, by path. */\n'
table += 'export const routes = {\n'
for (const r of routes) table += `  '${r.path}': { verb: '${r.verb}', op: '${r.op}' },\n`
table += '} as const satisfies Record<string, { verb: Verb; op: string }>\n\n'
table += '/** The request and reply message of every route. */\n'
table += 'export interface RouteTypes {\n'
for (const r of routes) table += `  '${r.path}': { req: api.${r.req}; res: api.${r.res} }\n`
table += '}\n'

// The rules a form can check before sending: of each kind only the keys below, as numbers.
const ruleKeys = ['min_len', 'max_len', 'len', 'pattern', 'gt', 'gte', 'lt', 'lte', 'in', 'min_items', 'max_items']
function fieldRules(f) {
  const r = getOption(f, fieldRule)
  const kind = r?.type?.case
  if (!kind) return null
  const out = { kind }
  for (const k of ruleKeys) {
    const camel = k.replace(/_(.)/g, (_, c) => c.toUpperCase())
    const v = r.type.value[camel]
    if (v === undefined || (Array.isArray(v) && v.length === 0)) continue
    out[k] = Array.isArray(v) ? v.map(Number) : typeof v === 'string' && k === 'pattern' ? v : Number(v)
  }
  return Object.keys(out).length > 1 ? out : null
}
const ruleTable = []
for (const f of files) {
  const walk = (msgs) => {
    for (const m of msgs) {
      const fields = m.fields.map((x) => [x.name, fieldRules(x)]).filter(([, r]) => r)
      if (fields.length > 0) ruleTable.push([tsName(m.typeName), Object.fromEntries(fields)])
      walk(m.nestedMessages)
    }
  }
  walk(f.messages)
}
ruleTable.sort((a, b) => a[0].localeCompare(b[0]))
let rulesText = '// Generated by web/shared/scripts/gen-api.mjs from api/**/*.proto; do not edit.\n'
rulesText += 'export interface FieldRule {\n  kind: string\n'
for (const k of ruleKeys) rulesText += `  ${k}?: ${k === 'pattern' ? 'string' : k === 'in' ? 'number[]' : 'number'}\n`
rulesText += '}\n\n/** The rules of each message\'s fields, by message ("content.site.AddSiteReq") and field. */\n'
rulesText += 'export const rules = {\n'
for (const [name, fields] of ruleTable) rulesText += `  '${name}': ${JSON.stringify(fields)},\n`
rulesText += '} as const satisfies Record<string, Record<string, FieldRule>>\n'

mkdirSync(outDir, { recursive: true })
for (const [name, text] of [
  ['api.ts', api],
  ['routes.ts', table],
  ['rules.ts', rulesText],
]) {
  const p = join(outDir, name)
  if (!existsSync(p) || readFileSync(p, 'utf8') !== text) writeFileSync(p, text)
}
console.log(`api types: ${routes.length} routes`)
