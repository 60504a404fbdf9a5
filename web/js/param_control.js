// One parameter on the page: its name, a rotary control (an ARIA slider), the value
// as the host shows it and what the value means for the sound. It keeps the
// normalized value the page believes in and sends the user's changes through its
// edit session; control_input.js turns pointer, wheel and keys into those changes.

import { EditSession } from './edit_session.js';
import { formatFixed } from './fixed_format.js';
import { KnobGraphic } from './knob_graphic.js';
import { toNormalized, toPlain } from './param_description.js';
import { displayHint, meaningText, valueText } from './value_display.js';

const clampUnit = (v) => Math.min(1, Math.max(0, v));

const element = (tag, className, text = '') => {
    const e = document.createElement(tag);
    e.className = className;
    e.textContent = text;
    return e;
};

export class ParamControl {
    #param;
    #normalized = 0;
    #graphic = new KnobGraphic();
    #valueElement;
    #meaningElement;

    // True while a pointer drag is under way; the plug-in's values wait until it ends.
    dragging = false;

    constructor(param) {
        this.#param = param;
        this.session = new EditSession(param.index);

        this.element = element('div', 'param');
        this.element.dataset.index = String(param.index);
        const name = element('div', 'param-name', param.name);
        name.id = `param-name-${param.index}`;

        this.knob = element('div', 'knob');
        this.knob.tabIndex = 0;
        this.knob.setAttribute('role', 'slider');
        this.knob.setAttribute('aria-labelledby', name.id);
        this.knob.setAttribute('aria-valuemin', String(param.min));
        this.knob.setAttribute('aria-valuemax', String(param.max));
        this.knob.append(this.#graphic.element);
        const knobArea = element('div', 'knob-area');
        knobArea.append(this.knob);

        this.#valueElement = element('output', 'param-value');
        this.#meaningElement = element('div', 'param-meaning');
        this.element.append(name, knobArea, this.#valueElement, this.#meaningElement);
        this.show(this.defaultNormalized);
    }

    get param() {
        return this.#param;
    }

    get normalized() {
        return this.#normalized;
    }

    get defaultNormalized() {
        return toNormalized(this.#param, this.#param.defaultValue);
    }

    show(normalized) {
        this.#normalized = clampUnit(normalized);
        const text = valueText(this.#param, this.#normalized);
        const meaning = meaningText(this.#param, this.#normalized);
        this.#graphic.show(this.#normalized);
        this.#valueElement.textContent = text;
        this.#meaningElement.textContent = meaning;
        const plain = toPlain(this.#param, this.#normalized);
        this.knob.setAttribute('aria-valuenow', formatFixed(plain, displayHint(this.#param).decimals));
        this.knob.setAttribute('aria-valuetext', meaning ? `${text}, ${meaning}` : text);
    }

    // A change made on the page: shown and sent, unless it changes nothing.
    edit(normalized) {
        const value = clampUnit(normalized);
        if (value === this.#normalized) return;
        this.show(value);
        this.session.send(value);
    }

    // A value from the plug-in. While the user drags this control the pointer decides.
    showFromPlugin(normalized) {
        if (!this.dragging) this.show(normalized);
    }
}
