// One edit of one parameter as the host sees it: BPCFUI, the new values, EPCFUI.
// Hosts group everything between begin and end into one undo step and one
// automation pass, so every change the page makes goes through a session.

import { plugin } from './protocol.js';

export class EditSession {
    #index;
    #open = false;

    constructor(index) {
        this.#index = index;
    }

    get open() {
        return this.#open;
    }

    begin() {
        if (this.#open) return;
        this.#open = true;
        plugin.beginGesture(this.#index);
    }

    // Opens the session first if it is not open yet.
    send(normalized) {
        this.begin();
        plugin.setValue(this.#index, normalized);
    }

    end() {
        if (!this.#open) return;
        this.#open = false;
        plugin.endGesture(this.#index);
    }

    // A complete edit to one value, as a double-click or an import makes.
    sendAlone(normalized) {
        this.end();
        this.send(normalized);
        this.end();
    }
}
