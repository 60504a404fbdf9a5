// Turns the user's pointer, wheel and keys on a control into edits, each framed as a
// gesture: a drag from press to release, a run of wheel steps until the wheel rests,
// a key from its first press (auto-repeat included) to its release, and a
// double-click as a gesture of its own that restores the default.

import { editorScale } from './editor_scale.js';

const kFineFactor = 0.1;          // Shift: ten times finer
const kStep = 0.01;               // one wheel notch or arrow key: 1 % of the range
const kPageStep = 0.1;
const kWheelRestMs = 300;
const kDragTravelPx = 300;        // drag distance for the whole range at the default size

// The drag distance grows with the editor so a knob feels the same at every size.
const dragTravel = () => kDragTravelPx * Math.min(3, Math.max(0.4, editorScale()));

function keyTarget(key, shift, current) {
    const step = shift ? kStep * kFineFactor : kStep;
    switch (key) {
        case 'ArrowUp':
        case 'ArrowRight':
            return current + step;
        case 'ArrowDown':
        case 'ArrowLeft':
            return current - step;
        case 'PageUp':
            return current + kPageStep;
        case 'PageDown':
            return current - kPageStep;
        case 'Home':
            return 0;
        case 'End':
            return 1;
        default:
            return null;
    }
}

export function attachControlInput(control) {
    const { knob, session } = control;
    let drag = null;
    let wheelRest = 0;

    const endDrag = (event) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        drag = null;
        control.dragging = false;
        knob.classList.remove('is-dragging');
        session.end();
    };

    knob.addEventListener('pointerdown', (event) => {
        if (event.button !== 0 || !event.isPrimary || drag) return;
        event.preventDefault();
        knob.focus();
        knob.setPointerCapture(event.pointerId);
        clearTimeout(wheelRest);
        session.end();
        session.begin();
        drag = { pointerId: event.pointerId, x: event.clientX, y: event.clientY };
        control.dragging = true;
        knob.classList.add('is-dragging');
    });

    knob.addEventListener('pointermove', (event) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        const dx = event.clientX - drag.x;
        const dy = event.clientY - drag.y;
        drag.x = event.clientX;
        drag.y = event.clientY;
        const factor = event.shiftKey ? kFineFactor : 1;
        control.edit(control.normalized + ((dx - dy) / dragTravel()) * factor);
    });

    knob.addEventListener('pointerup', endDrag);
    knob.addEventListener('pointercancel', endDrag);
    knob.addEventListener('lostpointercapture', endDrag);

    knob.addEventListener('dblclick', (event) => {
        event.preventDefault();
        clearTimeout(wheelRest);
        control.show(control.defaultNormalized);
        session.sendAlone(control.defaultNormalized);
    });

    knob.addEventListener(
        'wheel',
        (event) => {
            event.preventDefault();
            // Some engines turn Shift+wheel into a horizontal scroll.
            const delta = event.deltaY !== 0 ? event.deltaY : event.deltaX;
            if (delta === 0) return;
            const step = event.shiftKey ? kStep * kFineFactor : kStep;
            control.edit(control.normalized - Math.sign(delta) * step);
            if (!drag) {
                clearTimeout(wheelRest);
                wheelRest = setTimeout(() => session.end(), kWheelRestMs);
            }
        },
        { passive: false },
    );

    knob.addEventListener('keydown', (event) => {
        if (drag || event.ctrlKey || event.altKey || event.metaKey) return;
        const target = keyTarget(event.key, event.shiftKey, control.normalized);
        if (target === null) return;
        event.preventDefault();
        control.edit(target);
    });

    knob.addEventListener('keyup', () => {
        if (!drag) session.end();
    });

    knob.addEventListener('blur', () => {
        if (!drag) session.end();
    });
}
