import jsQR from 'jsqr'
import { describe, expect, it } from 'vitest'
import { qrCode } from './qr'

// The code as a camera would see it: black and white pixels, `scale` to a module.
function picture(modules: boolean[][], scale = 4) {
  const side = modules.length * scale
  const rgba = new Uint8ClampedArray(side * side * 4)
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const v = modules[Math.floor(y / scale)]![Math.floor(x / scale)] ? 0 : 255
      rgba.set([v, v, v, 255], (y * side + x) * 4)
    }
  }
  return { rgba, side }
}

// The modules the SVG path paints.
function painted(path: string, size: number): boolean[][] {
  const out = Array.from({ length: size }, () => Array<boolean>(size).fill(false))
  for (const [, x, y, run] of path.matchAll(/M(\d+) (\d+)h(\d+)v1h-\3z/g)) {
    for (let i = 0; i < Number(run); i++) out[Number(y)]![Number(x) + i] = true
  }
  return out
}

describe('the H5 address as a QR code', () => {
  it('reads back as the address, and its path paints exactly its dark modules', () => {
    for (const address of [
      'http://127.0.0.1:8000/h5/?template=2139701544',
      'https://video.example.com/h5/?template=9007199254740993',
      'http://[::1]:40123/h5/?template=7',
    ]) {
      const qr = qrCode(address)
      const { rgba, side } = picture(qr.modules)
      expect(jsQR(rgba, side, side)?.data).toBe(address)
      expect(painted(qr.path, qr.size)).toEqual(qr.modules)
      // The quiet zone: four light modules on every side.
      for (const i of [0, 1, 2, 3, qr.size - 4, qr.size - 1]) {
        expect(qr.modules[i]!.some(Boolean)).toBe(false)
        expect(qr.modules.some((row) => row[i])).toBe(false)
      }
    }
  })
})
