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

    // A point of value v lies at row `mid - v * scale`; equal neighbours make one run.
    trace(points, width, mid, scale) {
        const { starts, levels } = this;
        const step = width / points.length;
        let level = mid - points[0] * scale;
        starts[0] = 0;
        levels[0] = level;
        let count = 1;
        for (let k = 1; k < points.length; ++k) {
            const y = mid - points[k] * scale;
            if (y === level) continue;
            starts[count] = k * step;
            levels[count] = y;
            level = y;
            ++count;
        }
        this.count = count;
    }
}

// One stroke of the staircase swept across the canvas column by column, from the
// left edge: how much of each pixel of a column it covers (0 to 1).
class StrokeSweep {
    // [from, to): the rows the last column swept covers.
    from = 0;
    to = 0;

    // From the left edge again, for the staircase stroked `lineWidth` wide.
    start(staircase, lineWidth) {
        this.staircase = staircase;
        this.half = lineWidth / 2;
        // The window [x - half, x + half] reaches the runs from `first` to `last`;
        // `entering` is the next riser its right edge reaches, `leaving` the next its
        // left edge passes. Between such events the covered rows stay from `low` to
        // `high`.
        this.first = 0;
        this.last = 0;
        this.entering = 1;
        this.leaving = 1;
        const { starts, count } = staircase;
        while (this.entering < count && starts[this.entering] - this.half <= 0) this.last = this.entering++;
        this.#span();
    }

    // Adds the coverage of the next column, `column`, to `shares` (one value a row),
    // within the rows from `top` to `bottom`.
    sweep(column, shares, top, bottom) {
        const { starts, count } = this.staircase;
        const half = this.half;
        const end = column + 1;
        this.from = bottom;
        this.to = top;
        let x = column;
        while (x < end) {
            let next = end;
            if (this.entering < count && starts[this.entering] - half < next) next = starts[this.entering] - half;
            if (this.leaving < count && starts[this.leaving] + half < next) next = starts[this.leaving] + half;
            if (next > x) this.#add(shares, next - x, Math.max(top, this.low), Math.min(bottom, this.high));
            x = next;
            let moved = false;
            for (; this.entering < count && starts[this.entering] - half <= x; moved = true) this.last = this.entering++;
            for (; this.leaving < count && starts[this.leaving] + half <= x; moved = true) this.first = this.leaving++;
            if (moved) this.#span();
        }
    }

    #span() {
        const { levels } = this.staircase;
        let low = levels[this.first];
        let high = low;
        for (let k = this.first + 1; k <= this.last; ++k) {
            if (levels[k] < low) low = levels[k];
            else if (levels[k] > high) high = levels[k];
        }
        this.low = low - this.half;
        this.high = high + this.half;
    }

    // Adds the rows from `top` to `bottom` (fractional) over a strip `share` of a
    // pixel wide.
    #add(shares, share, top, bottom) {
        if (bottom <= top) return;
        const firstRow = Math.floor(top);
        const lastRow = Math.ceil(bottom) - 1;
        if (firstRow < this.from) this.from = firstRow;
        if (lastRow >= this.to) this.to = lastRow + 1;
        if (firstRow === lastRow) {
            shares[firstRow] += share * (bottom - top);
            return;
        }
        shares[firstRow] += share * (firstRow + 1 - top);
        for (let row = firstRow + 1; row < lastRow; ++row) shares[row] += share;
        shares[lastRow] += share * (bottom - lastRow);
    }
}

// Pixels are one 32-bit value each, red to alpha in memory order, not premultiplied,
// as ImageData holds them.
const kLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const [kRed, kGreen, kBlue, kAlpha] = kLittleEndian ? [0, 8, 16, 24] : [24, 16, 8, 0];

function sameRow(a, b) {
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
}

// What lies under the trace: a picture made of rows that repeat (scan lines, grid
// lines), kept as its distinct rows.
export class RowPicture {
    // From `pixels` (width × height), row by row.
    constructor(pixels, width, height) {
        this.width = width;
        this.rows = new Int32Array(height); // which of `distinct` each row is
        this.distinct = [];
        for (let row = 0; row < height; ++row) {
            const line = pixels.subarray(row * width, (row + 1) * width);
            let known = this.distinct.findIndex((other) => sameRow(other, line));
            if (known < 0) {
                known = this.distinct.length;
                this.distinct.push(line.slice());
            }
            this.rows[row] = known;
        }
    }

    // Copies the rows from `top` to `bottom` into `pixels` of the same size.
    copy(pixels, top, bottom) {
        for (let row = top; row < bottom; ++row) pixels.set(this.distinct[this.rows[row]], row * this.width);
    }
}

// Lays the glow and the trace over it onto a picture.
export class TraceRaster {
    #glow = new StrokeSweep();
    #trace = new StrokeSweep();
    #glowShares = new Float64Array(0);
    #traceShares = new Float64Array(0);

    // Writes into `pixels` (of `under`'s size) the rows from `top` to `bottom` of
    // `under` with `staircase` stroked over it: the glow `glowWidth` wide, the trace
    // `traceWidth` wide over the glow. The trace is narrower than the glow and so
    // covers nothing the glow leaves. Colours are { r, g, b, a }, the channels 0 to
    // 255 and a from 0 to 1.
    paint(pixels, under, top, bottom, staircase, glowWidth, glowColour, traceWidth, traceColour) {
        under.copy(pixels, top, bottom);
        const width = under.width;
        const height = under.rows.length;
        if (this.#glowShares.length < height) {
            this.#glowShares = new Float64Array(height);
            this.#traceShares = new Float64Array(height);
        }
        const glowShares = this.#glowShares;
        const traceShares = this.#traceShares;
        const glow = this.#glow;
        const trace = this.#trace;
        glow.start(staircase, glowWidth);
        trace.start(staircase, traceWidth);
        const { r: glowR, g: glowG, b: glowB, a: glowA } = glowColour;
        const { r: traceR, g: traceG, b: traceB, a: traceA } = traceColour;
        for (let column = 0; column < width; ++column) {
            glow.sweep(column, glowShares, top, bottom);
            trace.sweep(column, traceShares, top, bottom);
            for (let row = glow.from; row < glow.to; ++row) {
                const g = Math.min(1, glowShares[row]) * glowA;
                const t = Math.min(1, traceShares[row]) * traceA;
                glowShares[row] = 0;
                traceShares[row] = 0;
                // Premultiplied: the trace over the glow, then both over what lies under.
                const glowPart = g * (1 - t);
                const strokesAlpha = t + glowPart;
                const i = row * width + column;
                const pixel = pixels[i];
                const underPart = (((pixel >>> kAlpha) & 0xff) / 255) * (1 - strokesAlpha);
                const alpha = strokesAlpha + underPart;
                if (alpha === 0) continue;
                const red = Math.round((traceR * t + glowR * glowPart + ((pixel >>> kRed) & 0xff) * underPart) / alpha);
                const green = Math.round((traceG * t + glowG * glowPart + ((pixel >>> kGreen) & 0xff) * underPart) / alpha);
                const blue = Math.round((traceB * t + glowB * glowPart + ((pixel >>> kBlue) & 0xff) * underPart) / alpha);
                pixels[i] = ((red << kRed) | (green << kGreen) | (blue << kBlue) | (Math.round(alpha * 255) << kAlpha)) >>> 0;
            }
            // The trace's rows lie within the glow's; whatever it left is cleared too.
            for (let row = trace.from; row < trace.to; ++row) traceShares[row] = 0;
        }
    }
}
