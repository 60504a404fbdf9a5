// How the peak meter moves: it jumps up to every new peak and falls back at a steady
// rate in dB; the peak hold stays at the highest peak for a moment, then falls too.
// Time is passed in (milliseconds), so the behaviour does not depend on a clock.

export const kMeterFloorDb = -60;

const toDb = (peak) => (peak > 0 ? 20 * Math.log10(peak) : -Infinity);

class FallingValue {
    #db = -Infinity;
    #since = 0;

    constructor(holdMs, fallDbPerSecond) {
        this.holdMs = holdMs;
        this.fallDbPerSecond = fallDbPerSecond;
    }

    at(now) {
        const falling = Math.max(0, now - this.#since - this.holdMs);
        return this.#db - (this.fallDbPerSecond * falling) / 1000;
    }

    raise(db, now) {
        if (db < this.at(now)) return;
        this.#db = db;
        this.#since = now;
    }
}

export class MeterBallistics {
    #level;
    #hold;

    constructor({ holdMs = 1500, releaseDbPerSecond = 24, holdFallDbPerSecond = 20 } = {}) {
        this.#level = new FallingValue(0, releaseDbPerSecond);
        this.#hold = new FallingValue(holdMs, holdFallDbPerSecond);
    }

    addPeak(peak, now) {
        const db = toDb(peak);
        this.#level.raise(db, now);
        this.#hold.raise(db, now);
    }

    levelAt(now) {
        return this.#level.at(now);
    }

    holdAt(now) {
        return this.#hold.at(now);
    }
}
