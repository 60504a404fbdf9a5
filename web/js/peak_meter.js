// The peak meter of the stereo mix: a column of LED-like segments from −60 to
// 0 dBFS with a peak hold, and the held peak as a number below it. The reading moves
// in tenths of a dB, the segments in steps of two: only the segments whose look
// changed are drawn again.

import { CanvasSurface } from './canvas_surface.js';
import { kMeterFloorDb, MeterBallistics } from './meter_ballistics.js';
import { paletteColour } from './palette.js';

const kSegmentDb = 2;
const kSegmentCount = -kMeterFloorDb / kSegmentDb;
const kMinus = '\u2212';

const kZones = [
    { aboveDb: -6, lit: '--meter-hot', dark: '--meter-hot-dark' },
    { aboveDb: -18, lit: '--meter-warm', dark: '--meter-warm-dark' },
    { aboveDb: -Infinity, lit: '--meter-cool', dark: '--meter-cool-dark' },
];

const segmentColour = (topDb, lit) => {
    const zone = kZones.find((z) => topDb > z.aboveDb);
    return paletteColour(lit ? zone.lit : zone.dark);
};

// The displayed reading in tenths of a dB, or null below the floor.
const reading = (db) => (db > kMeterFloorDb ? Math.round(Math.min(0, db) * 10) / 10 : null);

function dbText(tenths) {
    if (tenths === null) return `${kMinus}\u221e`;
    const text = tenths.toFixed(1);
    return text === '-0.0' ? '0.0' : text.replace('-', kMinus);
}

export class PeakMeter {
    #element;
    #readout;
    #surface;
    #ballistics;
    #shown = { level: undefined, hold: undefined };
    #segments = []; // the fill each segment was last drawn with

    constructor({ element, canvas, readout }, ballistics = new MeterBallistics()) {
        this.#element = element;
        this.#readout = readout;
        this.#ballistics = ballistics;
        this.#surface = new CanvasSurface(canvas, () => this.#draw());
        this.render(0);
    }

    // True while the meter is above its floor (see render).
    addPeak(peak, now) {
        this.#ballistics.addPeak(peak, now);
        return this.render(now);
    }

    // Shows the reading at `now` if it differs from the one shown (nothing is touched
    // otherwise); true while the meter is still above its floor and so still falling.
    render(now) {
        const level = reading(this.#ballistics.levelAt(now));
        const hold = reading(this.#ballistics.holdAt(now));
        const moving = level !== null || hold !== null;
        if (level === this.#shown.level && hold === this.#shown.hold) return moving;
        this.#shown = { level, hold };
        this.#element.setAttribute('aria-valuenow', String(level ?? kMeterFloorDb));
        this.#element.setAttribute('aria-valuetext', `${dbText(level)} dBFS, peak ${dbText(hold)} dBFS`);
        const text = dbText(hold);
        if (this.#readout.textContent !== text) this.#readout.textContent = text;
        this.#draw(false);
        return moving;
    }

    // Draws the segments whose fill differs from the one they show; all of them after
    // the canvas was resized (and so cleared).
    #draw(resized = true) {
        const { context: g, width, height } = this.#surface;
        const { level, hold } = this.#shown;
        if (resized) {
            g.clearRect(0, 0, width, height);
            this.#segments = [];
        }
        const pitch = height / kSegmentCount;
        const gap = Math.max(1, Math.round(pitch * 0.25));
        for (let i = 0; i < kSegmentCount; ++i) {
            const bottomDb = kMeterFloorDb + i * kSegmentDb;
            const lit = level !== null && level > bottomDb;
            const held = hold !== null && hold > bottomDb && hold <= bottomDb + kSegmentDb;
            const fill = held ? paletteColour('--meter-hold') : segmentColour(bottomDb + kSegmentDb, lit);
            if (this.#segments[i] === fill) continue;
            this.#segments[i] = fill;
            const top = Math.round(height - (i + 1) * pitch);
            const bottom = Math.round(height - i * pitch);
            g.clearRect(0, top, width, Math.max(1, bottom - top - gap));
            g.fillStyle = fill;
            g.fillRect(0, top, width, Math.max(1, bottom - top - gap));
        }
    }
}
