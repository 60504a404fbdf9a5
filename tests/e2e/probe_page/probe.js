// A stand-in for the editor page that records what the plug-in sends it and plays the
// page's part of the conversation once: a gesture on parameter 3 and a scope
// request. Everything it knows is published as JSON in document.title (and shown on
// the page), which the browser names its window after.

const probe = {
    href: location.href,
    module: null,       // what the ES module reported, once it ran
    names: null,        // the parameter names of the description
    description: null,  // its SAMFD numbers: tag, number, Base64 length
    values: {},         // the last normalized value of each parameter
    valueCalls: 0,
    sentGesture: false,
    scope: null,        // the scope reply: tag, number, Base64 length, peak, non-zero points
    other: [],          // any other call, as [function, arguments...]
    view: null,         // the page's viewport in CSS pixels and its device pixel ratio
};

function publish() {
    probe.view = { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio };
    const text = JSON.stringify(probe);
    document.title = text;
    const shown = document.getElementById('state');
    if (shown) shown.textContent = text;
}

function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
}

function playThePagesPart() {
    if (probe.sentGesture || !probe.names || probe.valueCalls < probe.names.length) return;
    probe.sentGesture = true;
    IPlugSendMsg({ msg: 'BPCFUI', paramIdx: 3 });
    IPlugSendMsg({ msg: 'SPVFUI', paramIdx: 3, value: 0.8 });
    IPlugSendMsg({ msg: 'EPCFUI', paramIdx: 3 });
    IPlugSendMsg({ msg: 'SAMFUI', msgTag: 1, ctrlTag: -1 });
}

function SPVFD(index, value) {
    probe.values[index] = value;
    ++probe.valueCalls;
    publish();
    playThePagesPart();
}

function SAMFD(msgTag, number, base64) {
    if (msgTag === -1) {
        const description = JSON.parse(new TextDecoder().decode(bytesOf(base64)));
        probe.names = description.params.map((p) => p.name);
        probe.description = { tag: msgTag, number, chars: base64.length };
    } else if (msgTag === 2) {
        const bytes = bytesOf(base64);
        const view = new DataView(bytes.buffer);
        let nonZero = 0;
        for (let k = 0; k < 512 && 4 * k + 4 <= bytes.length; ++k) if (view.getFloat32(4 * k, true) !== 0) ++nonZero;
        probe.scope = {
            tag: msgTag,
            number,
            chars: base64.length,
            bytes: bytes.length,
            peak: bytes.length >= 2052 ? view.getFloat32(2048, true) : null,
            nonZero,
        };
    } else {
        probe.other.push(['SAMFD', msgTag, number, base64]);
    }
    publish();
    playThePagesPart();
}

function SCVFD(...args) { probe.other.push(['SCVFD', ...args]); publish(); }
function SCMFD(...args) { probe.other.push(['SCMFD', ...args]); publish(); }
function SMMFD(...args) { probe.other.push(['SMMFD', ...args]); publish(); }

addEventListener('DOMContentLoaded', publish);
addEventListener('resize', publish);
