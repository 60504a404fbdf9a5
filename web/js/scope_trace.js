// The scope's trace, rasterised by the page itself. The trace is a staircase: a
// horizontal run for every held point and a vertical riser wherever the level
// changes. Stroked with mitred corners, such a line covers exactly the points within
// half the line width of it in both directions (a square brush swept along it), so
// in each column of the canvas it covers one span of rows: from half a width above
// the highest to half a width below the lowest level the line takes within half a
// width to either side. That span only changes where the window reaches a riser, so
// the covered area of every pixel is summed exactly from a few spans per column.
// The browser's general path stroking spends several times as long on the thousand
// corners of a moving waveform, for the same picture.

// The staircase of a snapshot across the canvas: run k starts at `starts[k]` (the
// first at 0, each ends where the next starts, the last at the canvas's right edge)
// and lies at `levels[k]`, in canvas pixels from the top.
export class Staircase {
    constructor(capacity) {
        this.starts = new Float64Array(capacity);
        this.levels = new Float64Array(capacity);
        this.count = 0;
    }

    // `toRow(value)` places a point's value on the canvas; equal neighbours make one run.
    trace(points, width, toRow) {
        const step = width / points.length;
        let level = toRow(points[0]);
        this.starts[0] = 0;
        this.levels[0] = level;
        let count = 1;
        for (let k = 1; k < points.length; ++k) {
            const y = toRow(points[k]);
            if (y === level) continue;
            this.starts[count] = k * step;
            this.levels[count] = y;
            level = y;
            ++count;
        }
        this.count = count;
    }
}

// How much of each pixel of a canvas one stroke covers (0 to 1), and the rows each
// column's coverage lies in.
export class StrokeCoverage {
    #width = 0;
    #height = 0;

    constructor() {
        this.shares = new Float32Array(0); // row by row
        this.from = new Int32Array(0); // per column: the first row covered
        this.to = new Int32Array(0); // per column: one past the last row covered
    }

    // Nothing covered, on a canvas of `width` × `height` whose rows from `top` to
    // `bottom` are drawn next.
    reset(width, height, top, bottom) {
        if (width !== this.#width || height !== this.#height) {
            this.#width = width;
            this.#height = height;
            this.shares = new Float32Array(width * height);
            this.from = new Int32Array(width);
            this.to = new Int32Array(width);
        } else {
            this.shares.fill(0, top * width, bottom * width);
        }
        this.from.fill(bottom);
        this.to.fill(top);
    }

    // Adds the staircase stroked `lineWidth` wide with mitred corners, within the
    // rows from `top` to `bottom`.
    add(staircase, lineWidth, top, bottom) {
        const { starts, levels, count } = staircase;
        const width = this.#width;
        const half = lineWidth / 2;
        // The window [x - half, x + half] reaches the runs from `first` to `last`;
        // `entering` is the next riser its right edge reaches, `leaving` the next its
        // left edge passes.
        let first = 0;
        let last = 0;
        let entering = 1;
        let leaving = 1;
        while (entering < count && starts[entering] - half <= 0) last = entering++;
        let low = 0;
        let high = 0;
        const span = () => {
            low = levels[first];
            high = low;
            for (let k = first + 1; k <= last; ++k) {
                if (levels[k] < low) low = levels[k];
                else if (levels[k] > high) high = levels[k];
            }
        };
        span();
        for (let column = 0; column < width; ++column) {
            const end = column + 1;
            let x = column;
            while (x < end) {
                let next = end;
                if (entering < count && starts[entering] - half < next) next = starts[entering] - half;
                if (leaving < count && starts[leaving] + half < next) next = starts[leaving] + half;
                if (next > x) this.#addSpan(column, next - x, Math.max(top, low - half), Math.min(bottom, high + half));
                x = next;
                let moved = false;
                for (; entering < count && starts[entering] - half <= x; moved = true) last = entering++;
                for (; leaving < count && starts[leaving] + half <= x; moved = true) first = leaving++;
                if (moved) span();
            }
        }
    }

    // Adds the rows from `from` to `to` (fractional) over a strip `share` of a pixel
    // wide to one column.
    #addSpan(column, share, from, to) {
        if (to <= from) return;
        const width = this.#width;
        const shares = this.shares;
        const firstRow = Math.floor(from);
        const lastRow = Math.ceil(to) - 1;
        if (firstRow < this.from[column]) this.from[column] = firstRow;
        if (lastRow >= this.to[column]) this.to[column] = lastRow + 1;
        let index = firstRow * width + column;
        if (firstRow === lastRow) {
            shares[index] += share * (to - from);
            return;
        }
        shares[index] += share * (firstRow + 1 - from);
        index += width;
        for (let row = firstRow + 1; row < lastRow; ++row, index += width) shares[index] += share;
        shares[index] += share * (to - lastRow);
    }
}

const kLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

function packPixel(r, g, b, a) {
    return kLittleEndian ? ((a << 24) | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | a) >>> 0;
}

// Writes the glow with the trace over it, over transparency, into `pixels` for
// the rows from `top` to `bottom` of a canvas `width` wide: one RGBA pixel per 32-bit
// value, in the platform's byte order and not premultiplied, as ImageData holds them.
// The trace is narrower than the glow and so covers nothing the glow leaves. Colours
// are { r, g, b, a }, the channels 0 to 255 and a from 0 to 1.
export function paintStrokes(pixels, width, top, bottom, glow, glowColour, trace, traceColour) {
    pixels.fill(0, top * width, bottom * width);
    const glowShares = glow.shares;
    const traceShares = trace.shares;
    const { r: glowR, g: glowG, b: glowB, a: glowA } = glowColour;
    const { r: traceR, g: traceG, b: traceB, a: traceA } = traceColour;
    for (let column = 0; column < width; ++column) {
        const to = glow.to[column];
        for (let row = glow.from[column], i = row * width + column; row < to; ++row, i += width) {
            const g = Math.min(1, glowShares[i]) * glowA;
            const t = Math.min(1, traceShares[i]) * traceA;
            const under = g * (1 - t);
            const alpha = t + under;
            if (alpha === 0) continue;
            pixels[i] = packPixel(
                Math.round((traceR * t + glowR * under) / alpha),
                Math.round((traceG * t + glowG * under) / alpha),
                Math.round((traceB * t + glowB * under) / alpha),
                Math.round(alpha * 255),
            );
        }
    }
}
