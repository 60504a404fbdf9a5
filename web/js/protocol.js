// The page's side of the conversation with the plug-in.
//
// 1. After every page load the plug-in calls SAMFD(-1, …) with the parameter
//    description, then SPVFD(index, value) once per parameter.
// 2. A knob turned on the page: BPCFUI, one SPVFUI per new value, EPCFUI.
// 3. A host edit or automation: SPVFD(index, value) moves the control.
// 4. Scope and meter: the page posts SAMFUI with tag 1; the plug-in answers
//    SAMFD(2, …) with the snapshot.
// 5. A file saved from the page: SAMFD(3, …) with its path, or with no data if
//    saving failed.
//
// The plug-in calls the five global functions below with script text it formats
// itself; the page answers only through IPlugSendMsg, which the plug-in injects into
// every document. Values are normalized to [0, 1]; byte payloads arrive as Base64.
// Calls that do not have the expected form are dropped without a script error.

import { decodeBase64 } from './base64.js';
import { kTagScopeRequest } from './message_tags.js';

const isFiniteNumber = (v) => typeof v === 'number' && Number.isFinite(v);

function send(message) {
    if (typeof window.IPlugSendMsg === 'function') window.IPlugSendMsg(message);
}

export const plugin = {
    beginGesture: (paramIdx) => send({ msg: 'BPCFUI', paramIdx }),
    setValue: (paramIdx, value) => send({ msg: 'SPVFUI', paramIdx, value }),
    endGesture: (paramIdx) => send({ msg: 'EPCFUI', paramIdx }),
    requestScope: () => send({ msg: 'SAMFUI', msgTag: kTagScopeRequest, ctrlTag: -1 }),
};

// The data of an SAMFD call: the second argument is the Base64 length plus one, or 0
// for no data. A length that does not match means the call was cut short.
function messageBytes(lengthPlusOne, base64) {
    if (typeof base64 !== 'string') return null;
    if (lengthPlusOne === 0) return base64 === '' ? new Uint8Array(0) : null;
    if (lengthPlusOne !== base64.length + 1) return null;
    return decodeBase64(base64);
}

// handlers: onParamValue(index, normalized), onData(msgTag, bytes).
export function installPageFunctions(handlers) {
    window.SPVFD = (paramIdx, value) => {
        if (!Number.isInteger(paramIdx) || !isFiniteNumber(value)) return;
        handlers.onParamValue(paramIdx, Math.min(1, Math.max(0, value)));
    };
    window.SAMFD = (msgTag, lengthPlusOne, base64) => {
        if (!Number.isInteger(msgTag)) return;
        const bytes = messageBytes(lengthPlusOne, base64);
        if (bytes) handlers.onData(msgTag, bytes);
    };
    // The page has no tagged controls and takes no MIDI; these exist so the
    // plug-in's calls always find a function.
    window.SCVFD = () => {};
    window.SCMFD = () => {};
    window.SMMFD = () => {};

    // Calls that arrived before this module ran (early_calls.js kept them).
    const early = window.cranzelEarlyCalls ?? [];
    delete window.cranzelEarlyCalls;
    for (const { name, args } of early) window[name](...args);
}
