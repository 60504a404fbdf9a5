// The row of controls, rebuilt from every parameter description the plug-in sends
// and addressed by parameter index from then on.

import { attachControlInput } from './control_input.js';
import { ParamControl } from './param_control.js';

export class ControlPanel {
    #container;
    #controls = [];

    constructor(container) {
        this.#container = container;
    }

    get params() {
        return this.#controls.map((control) => control.param);
    }

    load(params) {
        for (const control of this.#controls) control.session.end();
        this.#controls = params.map((param) => {
            const control = new ParamControl(param);
            attachControlInput(control);
            return control;
        });
        this.#container.style.setProperty('--param-count', String(params.length));
        this.#container.replaceChildren(...this.#controls.map((control) => control.element));
    }

    setFromPlugin(index, normalized) {
        this.#controls.find((control) => control.param.index === index)?.showFromPlugin(normalized);
    }

    values() {
        return this.#controls.map((control) => control.normalized);
    }

    // Values in the order of params, each applied as an edit of its own.
    applyValues(values) {
        this.#controls.forEach((control, i) => {
            control.show(values[i]);
            control.session.sendAlone(values[i]);
        });
    }
}
