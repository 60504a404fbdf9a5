// Paces the scope requests: one per animation frame at most, never more than one
// waiting for its reply, and a fresh one when a reply has not come after a while
// (the plug-in drops requests while its editor is closing or reloading).

export const kScopeReplyTimeoutMs = 500;

export class ScopePoller {
    #request;
    #sentAt = null;

    constructor(request) {
        this.#request = request;
    }

    frame(now) {
        if (this.#sentAt !== null && now - this.#sentAt < kScopeReplyTimeoutMs) return;
        this.#sentAt = now;
        this.#request();
    }

    replied() {
        this.#sentAt = null;
    }

    // After a pause nothing is known about the request in flight.
    reset() {
        this.#sentAt = null;
    }
}
