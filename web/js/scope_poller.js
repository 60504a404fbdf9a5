// Paces the scope requests to what the eye needs rather than to every frame: 25 a
// second while the output moves (a smooth picture for a waveform), four a second for
// the first seconds of rest (a pause between takes is over soon), then one a second
// (only to notice when sound returns: every request wakes the browser, and an editor
// left open for hours must cost almost nothing), never more than one waiting for its
// reply, a fresh one when a reply has not come after a while (the plug-in drops
// requests while its editor is closing or reloading), and none at all while stopped.

export const kScopeReplyTimeoutMs = 500;
export const kMovingIntervalMs = 40;
export const kRestingIntervalMs = 250;
export const kSettledIntervalMs = 1000;
export const kSettlingMs = 2000; // how long the output rests before the pace drops to the settled one

export class ScopePoller {
    #request;
    #running = false;
    #timer = 0;
    #sentAt = null;
    #restingSince = null; // when the replies stopped showing anything new

    constructor(request) {
        this.#request = request;
    }

    // Asks at once, then keeps asking.
    start() {
        if (this.#running) return;
        this.#running = true;
        this.#sentAt = null;
        this.#restingSince = null;
        this.#schedule(0);
    }

    // Nothing more is asked until the next start; a reply still on its way changes nothing.
    stop() {
        this.#running = false;
        this.#sentAt = null;
        clearTimeout(this.#timer);
        this.#timer = 0;
    }

    // The reply to the request in flight came; `moving` tells whether it showed
    // anything new, which decides how soon the next request goes.
    replied(moving) {
        if (!this.#running || this.#sentAt === null) return;
        const now = performance.now();
        if (moving) this.#restingSince = null;
        else this.#restingSince ??= now;
        const wait = Math.max(0, this.#sentAt + this.#interval(now) - now);
        this.#sentAt = null;
        this.#schedule(wait);
    }

    // The pace now: moving, resting for a short while, or settled.
    #interval(now) {
        if (this.#restingSince === null) return kMovingIntervalMs;
        return now - this.#restingSince < kSettlingMs ? kRestingIntervalMs : kSettledIntervalMs;
    }

    #schedule(delay) {
        clearTimeout(this.#timer);
        this.#timer = setTimeout(() => this.#send(), delay);
    }

    #send() {
        this.#sentAt = performance.now();
        // Asked again should the reply never come.
        this.#timer = setTimeout(() => this.#send(), kScopeReplyTimeoutMs);
        this.#request();
    }
}
