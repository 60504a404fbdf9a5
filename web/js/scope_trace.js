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

// How much of each pixel of a canvas one stroke covers (0 to 1), and the rows each
// column's coverage lies in.
export class StrokeCoverage {
    constructor() {
        this.width = 0;
        this.height = 0;
        this.shares = new Float32Array(0); // row by row
        this.from = new Int32Array(0); // per column: the first row covered
        this.to = new Int32Array(0); // per column: one past the last row covered
    }

    // Nothing covered, on a canvas of `width` × `height` whose rows from `top` to
    // `bottom` are drawn next.
    reset(width, height, top, bottom) {
        if (width !== this.width || height !== this.height) {
            this.width = width;
            this.height = height;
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
        const { width, shares, from, to } = this;
        const half = lineWidth / 2;
        // The window [x - half, x + half] reaches the runs from `first` to `last`;
        // `entering` is the next riser its right edge reaches, `leaving` the next its
        // left edge passes. Between such events the covered rows stay from `low` to
        // `high`.
        let first = 0;
        let last = 0;
        let entering = 1;
        let leaving = 1;
        while (entering < count && starts[entering] - half <= 0) last = entering++;
        let low = lowestLevel(levels, first, last) - half;
        let high = highestLevel(levels, first, last) + half;
        for (let column = 0; column < width; ++column) {
            const end = column + 1;
            let x = column;
            while (x < end) {
                let next = end;
                if (entering < count && starts[entering] - half < next) next = starts[entering] - half;
                if (leaving < count && starts[leaving] + half < next) next = starts[leaving] + half;
                if (next > x) addSpan(shares, from, to, width, column, next - x, low < top ? top : low, high > bottom ? bottom : high);
                x = next;
                let moved = false;
                for (; entering < count && starts[entering] - half <= x; moved = true) last = entering++;
                for (; leaving < count && starts[leaving] + half <= x; moved = true) first = leaving++;
                if (moved) {
                    low = lowestLevel(levels, first, last) - half;
                    high = highestLevel(levels, first, last) + half;
                }
            }
        }
    }
}

function lowestLevel(levels, first, last) {
    let lowest = levels[first];
    for (let k = first + 1; k <= last; ++k) if (levels[k] < lowest) lowest = levels[k];
    return lowest;
}

function highestLevel(levels, first, last) {
    let highest = levels[first];
    for (let k = first + 1; k <= last; ++k) if (levels[k] > highest) highest = levels[k];
    return highest;
}

// Adds the rows from `top` to `bottom` (fractional) over a strip `share` of a pixel
// wide to one column.
function addSpan(shares, from, to, width, column, share, top, bottom) {
    if (bottom <= top) return;
    const firstRow = Math.floor(top);
    const lastRow = Math.ceil(bottom) - 1;
    if (firstRow < from[column]) from[column] = firstRow;
    if (lastRow >= to[column]) to[column] = lastRow + 1;
    let index = firstRow * width + column;
    if (firstRow === lastRow) {
        shares[index] += share * (bottom - top);
        return;
    }
    shares[index] += share * (firstRow + 1 - top);
    index += width;
    for (let row = firstRow + 1; row < lastRow; ++row, index += width) shares[index] += share;
    shares[index] += share * (bottom - lastRow);
}

// Pixels are one 32-bit value each, red to alpha in memory order, not premultiplied,
// as ImageData holds them.
const kLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const [kRed, kGreen, kBlue, kAlpha] = kLittleEndian ? [0, 8, 16, 24] : [24, 16, 8, 0];

// Lays the glow, with the trace over it, over `under` into `pixels` for the rows from
// `top` to `bottom` of a canvas `width` wide; elsewhere in those rows `pixels` gets
// `under` as it is. The trace is narrower than the glow and so covers nothing the
// glow leaves. Colours are { r, g, b, a }, the channels 0 to 255 and a from 0 to 1.
export function paintStrokes(pixels, under, width, top, bottom, glow, glowColour, trace, traceColour) {
    pixels.set(under.subarray(top * width, bottom * width), top * width);
    const glowShares = glow.shares;
    const traceShares = trace.shares;
    const { r: glowR, g: glowG, b: glowB, a: glowA } = glowColour;
    const { r: traceR, g: traceG, b: traceB, a: traceA } = traceColour;
    const glowTo = glow.to;
    const glowFrom = glow.from;
    for (let column = 0; column < width; ++column) {
        const end = glowTo[column];
        for (let row = glowFrom[column], i = row * width + column; row < end; ++row, i += width) {
            const glowShare = glowShares[i];
            if (glowShare === 0) continue;
            const g = (glowShare < 1 ? glowShare : 1) * glowA;
            const traceShare = traceShares[i];
            const t = (traceShare < 1 ? traceShare : 1) * traceA;
            // Premultiplied: the trace over the glow, then both over what lies under.
            const strokesAlpha = t + g * (1 - t);
            const glowPart = g * (1 - t);
            const pixel = under[i];
            const underAlpha = ((pixel >>> kAlpha) & 0xff) / 255;
            const underPart = underAlpha * (1 - strokesAlpha);
            const alpha = strokesAlpha + underPart;
            const red = Math.round((traceR * t + glowR * glowPart + ((pixel >>> kRed) & 0xff) * underPart) / alpha);
            const green = Math.round((traceG * t + glowG * glowPart + ((pixel >>> kGreen) & 0xff) * underPart) / alpha);
            const blue = Math.round((traceB * t + glowB * glowPart + ((pixel >>> kBlue) & 0xff) * underPart) / alpha);
            pixels[i] = ((red << kRed) | (green << kGreen) | (blue << kBlue) | (Math.round(alpha * 255) << kAlpha)) >>> 0;
        }
    }
}
