// What a control shows for a value: the host's own value text ("50.00 %") and, where
// it helps a musician, what the value does to the sound ("9 bits").
//
// The parameter description carries ranges but no step, label or precision, so the
// page keeps the display hints itself, keyed by parameter name. The decimals follow
// the parameter's step in the plug-in (0.01 → 2, 0.1 → 1); the meanings apply the
// plug-in's mapping from percent to bit depth, hold length and gate frequency
// (control_mappings.js, written from the plug-in's constants) with its single-precision
// arithmetic and its rounding, so the hint names what is actually heard.

import {
    kBitsFromResolution,
    kGateHzFromGateRate,
    kGateMinRateHz,
    kHoldFromDownsample,
} from './control_mappings.js';
import { formatFixed } from './fixed_format.js';
import { toPlain } from './param_description.js';

const kMinus = '\u2212';
const f32 = Math.fround;

// plain / 100 × scale + offset, computed in float as the signal processing does.
const percentToTarget = (plain, { scale, offset }) => f32(f32(f32(f32(plain) / 100) * scale) + offset);

function bitDepthText(plain) {
    const bits = Math.round(percentToTarget(plain, kBitsFromResolution));
    return bits === 1 ? '1 bit' : `${bits} bits`;
}

function holdText(plain) {
    const rounded = Math.round(percentToTarget(plain, kHoldFromDownsample));
    const frames = rounded < 2 ? 1 : rounded;
    return frames === 1 ? 'no hold' : `hold ${frames}`;
}

// At or below this rate the gate stays open.
const kGateOpenBelowHz = f32(kGateMinRateHz);

function gateText(plain) {
    const hz = percentToTarget(plain, kGateHzFromGateRate);
    return hz > kGateOpenBelowHz ? `${formatFixed(hz, 2)} Hz` : 'gate off';
}

function gainText(plain) {
    const gain = plain / 100;
    if (gain <= 0) return `${kMinus}\u221e dB`;
    const db = formatFixed(20 * Math.log10(gain), 1).replace('-', kMinus);
    return `${db === `${kMinus}0.0` ? '0.0' : db} dB`;
}

const kDisplayHints = new Map([
    ['Resolution', { decimals: 2, unit: '%', meaning: bitDepthText }],
    ['Downsample', { decimals: 2, unit: '%', meaning: holdText }],
    ['Gate Rate', { decimals: 2, unit: '%', meaning: gateText }],
    ['Mix', { decimals: 2, unit: '%', meaning: null }],
    ['Volume', { decimals: 1, unit: '%', meaning: gainText }],
]);

// Parameters the page does not know: the common step of 0.01, no unit, no meaning.
const kDefaultHint = { decimals: 2, unit: '', meaning: null };

export function displayHint(param) {
    return kDisplayHints.get(param.name) ?? kDefaultHint;
}

export function valueText(param, normalized) {
    const hint = displayHint(param);
    const number = formatFixed(toPlain(param, normalized), hint.decimals);
    return hint.unit ? `${number} ${hint.unit}` : number;
}

// The sound-level meaning of the value, or '' where there is none to tell.
export function meaningText(param, normalized) {
    const { meaning } = displayHint(param);
    return meaning ? meaning(toPlain(param, normalized)) : '';
}
