# The front-end apps under web/ (one npm workspace), built into ${LR_WEB_OUT}/<bundle> for the
# embedding step, which takes each folder under its own name ("mgr", "web", "h5"):
#   npm ci       when package-lock.json or a package.json changes (node_modules in web/);
#   API types    from api/**/*.proto into web/shared/gen/ (git-ignored) when a contract changes;
#   each app     type-checked (vue-tsc) and built (vite) when its sources, the shared sources or
#                the API types change.
# A tree that only needs the bundles to link (the sanitizer and fuzzing trees) may set
# LR_WEB_FROM to a folder holding the apps built elsewhere; nothing is built there then.
set(LR_WEB_FROM "" CACHE PATH "Embed the apps already built in this folder instead of building them")
set(LR_WEB_SRC ${CMAKE_SOURCE_DIR}/web CACHE INTERNAL "The npm workspace of the web apps")
set(LR_NODE_MIN 20.19)
find_program(LR_NODE node)
find_program(LR_NPM npm)

if(LR_WEB_FROM)
  set(LR_WEB_OUT ${LR_WEB_FROM})
else()
  set(LR_WEB_OUT ${CMAKE_BINARY_DIR}/web)
endif()
# For the tests, which walk the bundles as built.
set(LR_WEB_BUNDLES ${LR_WEB_OUT} CACHE INTERNAL "Where the web apps' bundles are built")
if(NOT LR_WEB_FROM)
  if(LR_NODE)
    execute_process(COMMAND ${LR_NODE} --version OUTPUT_VARIABLE node_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE node_rc)
    string(REGEX REPLACE "^v" "" node_version "${node_version}")
  endif()
  if(NOT LR_NODE OR NOT LR_NPM OR NOT node_rc EQUAL 0)
    message(FATAL_ERROR "The web console needs Node.js ${LR_NODE_MIN} or newer and npm, which "
                        "are not installed: see ./scripts/setup.")
  elseif(node_version VERSION_LESS LR_NODE_MIN)
    message(FATAL_ERROR "The web console needs Node.js ${LR_NODE_MIN} or newer; ${LR_NODE} is "
                        "${node_version}: see ./scripts/setup.")
  endif()

  set(web_stamps ${CMAKE_BINARY_DIR}/web-stamps)
  file(MAKE_DIRECTORY ${web_stamps})
  set(npm_stamp ${web_stamps}/npm-ci.stamp)
  file(GLOB web_manifests CONFIGURE_DEPENDS ${LR_WEB_SRC}/*/package.json)
  add_custom_command(
    OUTPUT ${npm_stamp}
    COMMAND ${LR_NPM} ci --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${npm_stamp}
    WORKING_DIRECTORY ${LR_WEB_SRC}
    DEPENDS ${LR_WEB_SRC}/package-lock.json ${LR_WEB_SRC}/package.json ${web_manifests}
    COMMENT "npm ci (web)"
    VERBATIM)

  set(types_stamp ${web_stamps}/api-types.stamp)
  file(GLOB_RECURSE api_protos CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/api/*.proto)
  add_custom_command(
    OUTPUT ${types_stamp}
    COMMAND ${CMAKE_COMMAND} -E env PROTOC=$<TARGET_FILE:protobuf::protoc>
            ${LR_NODE} ${LR_WEB_SRC}/shared/scripts/gen-api.mjs ${CMAKE_SOURCE_DIR}/api
            ${LR_WEB_SRC}/shared/gen
    COMMAND ${CMAKE_COMMAND} -E touch ${types_stamp}
    WORKING_DIRECTORY ${LR_WEB_SRC}
    DEPENDS ${api_protos} ${LR_WEB_SRC}/shared/scripts/gen-api.mjs ${npm_stamp} protobuf::protoc
    COMMENT "API types for the web apps"
    VERBATIM)

  file(GLOB_RECURSE web_shared_sources CONFIGURE_DEPENDS ${LR_WEB_SRC}/shared/src/* ${LR_WEB_SRC}/shared/build/*)
  list(FILTER web_shared_sources EXCLUDE REGEX "\\.test\\.ts$")
endif()

# lr_web_app(APP [BUNDLE NAME]): web/APP type-checked and built into ${LR_WEB_OUT}/NAME (default:
# APP), the folder the embedding step takes under that name. Defines the target lr_web_NAME and
# LR_WEB_NAME_STAMP, a file that changes with every build of the app.
function(lr_web_app app)
  cmake_parse_arguments(A "" "BUNDLE" "" ${ARGN})
  set(bundle ${app})
  if(A_BUNDLE)
    set(bundle ${A_BUNDLE})
  endif()
  if(LR_WEB_FROM)
    if(NOT EXISTS ${LR_WEB_OUT}/${bundle}/index.html)
      message(FATAL_ERROR "LR_WEB_FROM=${LR_WEB_FROM} holds no built ${bundle} app")
    endif()
    add_custom_target(lr_web_${bundle})
    set(LR_WEB_${bundle}_STAMP ${LR_WEB_OUT}/${bundle}/index.html PARENT_SCOPE)
    return()
  endif()
  set(dir ${LR_WEB_SRC}/${app})
  # resource/BUNDLE holds files an app ships as they are (the H5 site's settings template).
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/* ${dir}/public/* ${dir}/*.html
       ${CMAKE_SOURCE_DIR}/resource/${bundle}/*)
  set(stamp ${web_stamps}/${bundle}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${LR_NODE} ${LR_WEB_SRC}/node_modules/vue-tsc/bin/vue-tsc.js --noEmit -p ${dir}
    COMMAND ${LR_NODE} ${LR_WEB_SRC}/node_modules/vite/bin/vite.js build --logLevel warn
            --outDir ${LR_WEB_OUT}/${bundle} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    WORKING_DIRECTORY ${dir}
    DEPENDS ${sources} ${web_shared_sources} ${dir}/vite.config.ts ${dir}/tsconfig.json
            ${dir}/package.json ${LR_WEB_SRC}/tsconfig.base.json ${types_stamp} ${npm_stamp}
    COMMENT "web app ${app}: type check and build"
    VERBATIM)
  add_custom_target(lr_web_${bundle} DEPENDS ${stamp})
  set(LR_WEB_${bundle}_STAMP ${stamp} PARENT_SCOPE)
endfunction()
