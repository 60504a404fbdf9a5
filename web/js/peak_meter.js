// The peak meter of the stereo mix: a column of LED-like segments from −60 to
// 0 dBFS with a peak hold, and the held peak as a number below it.

import { CanvasSurface } from './canvas_surface.js';
import { kMeterFloorDb, MeterBallistics } from './meter_ballistics.js';

const kSegmentDb = 2;
const kSegmentCount = -kMeterFloorDb / kSegmentDb;
const kMinus = '\u2212';

const segmentColour = (topDb, lit) => {
    if (topDb > -6) return lit ? '#ff5b3a' : '#3a1d17';
    if (topDb > -18) return lit ? '#ffb23e' : '#3a2b17';
    return lit ? '#c9d46a' : '#262a18';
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
        this.#draw();
        return moving;
    }

    #draw() {
        const { context: g, width, height } = this.#surface;
        const { level, hold } = this.#shown;
        g.clearRect(0, 0, width, height);
        const pitch = height / kSegmentCount;
        const gap = Math.max(1, Math.round(pitch * 0.25));
        for (let i = 0; i < kSegmentCount; ++i) {
            const bottomDb = kMeterFloorDb + i * kSegmentDb;
            const lit = level !== null && level > bottomDb;
            const held = hold !== null && hold > bottomDb && hold <= bottomDb + kSegmentDb;
            g.fillStyle = held ? '#fff1d6' : segmentColour(bottomDb + kSegmentDb, lit);
            const top = Math.round(height - (i + 1) * pitch);
            const bottom = Math.round(height - i * pitch);
            g.fillRect(0, top, width, Math.max(1, bottom - top - gap));
        }
    }
}
