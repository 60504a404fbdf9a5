// Paces the scope requests to what the eye needs rather than to every frame: 25 a
// second while the output moves (a smooth picture for a waveform), four a second
// while it rests (only to notice when sound returns), never more than one waiting
// for its reply, a fresh one when a reply has not come after a while (the plug-in
// drops requests while its editor is closing or reloading), and none at all while
// stopped.

export const kScopeReplyTimeoutMs = 500;
export const kMovingIntervalMs = 40;
export const kRestingIntervalMs = 250;

export class ScopePoller {
    #request;
    #running = false;
    #timer = 0;
    #sentAt = null;

    constructor(request) {
        this.#request = request;
    }

    // Asks at once, then keeps asking.
    start() {
        if (this.#running) return;
        this.#running = true;
        this.#sentAt = null;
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
        const interval = moving ? kMovingIntervalMs : kRestingIntervalMs;
        const wait = Math.max(0, this.#sentAt + interval - performance.now());
        this.#sentAt = null;
        this.#schedule(wait);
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
