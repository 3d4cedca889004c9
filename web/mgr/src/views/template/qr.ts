// A QR code of an address for a phone's camera: the dark modules of the symbol, with the quiet
// zone of four modules a reader needs around it, and one SVG path that draws them.
import { encode } from 'uqr'

export interface QrCode {
  /** Modules per side, the quiet zone included. */
  size: number
  /** Row by row, `true` for a dark module. */
  modules: boolean[][]
  /** The dark modules as one path in module units, each row's runs merged. */
  path: string
}

export function qrCode(text: string): QrCode {
  // Level M: still read from a screen that is partly covered or glares.
  const { data } = encode(text, { ecc: 'M', border: 4 })
  let path = ''
  data.forEach((row, y) => {
    for (let x = 0; x < row.length; ) {
      if (!row[x]) {
        x++
        continue
      }
      const from = x
      while (row[x]) x++
      path += `M${from} ${y}h${x - from}v1h-${x - from}z`
    }
  })
  return { size: data.length, modules: data, path }
}
