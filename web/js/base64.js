// Payloads from the plug-in arrive as standard Base64 (A-Z a-z 0-9 + /, "=" padding,
// no line breaks). Anything else is refused rather than decoded leniently, so a
// damaged payload is dropped instead of being read as different bytes. The scope's
// snapshots come 25 times a second: the text is decoded in one pass over a table,
// without an intermediate string.

const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const kPadding = '='.charCodeAt(0);
const kDigits = new Int8Array(128).fill(-1); // the six bits of each character, -1 outside the alphabet
for (let i = 0; i < kAlphabet.length; ++i) kDigits[kAlphabet.charCodeAt(i)] = i;

const digit = (text, i) => {
    const code = text.charCodeAt(i);
    return code < 128 ? kDigits[code] : -1;
};

// The decoded bytes, or null when the text is not strict Base64.
export function decodeBase64(text) {
    if (typeof text !== 'string' || text.length % 4 !== 0) return null;
    const length = text.length;
    const padding = length && text.charCodeAt(length - 1) === kPadding ? (text.charCodeAt(length - 2) === kPadding ? 2 : 1) : 0;
    const bytes = new Uint8Array((length / 4) * 3 - padding);
    let out = 0;
    for (let i = 0; i < length; i += 4) {
        const a = digit(text, i);
        const b = digit(text, i + 1);
        const c = i + 4 === length && padding === 2 ? 0 : digit(text, i + 2);
        const d = i + 4 === length && padding >= 1 ? 0 : digit(text, i + 3);
        if ((a | b | c | d) < 0) return null;
        const group = (a << 18) | (b << 12) | (c << 6) | d;
        bytes[out++] = group >> 16;
        if (out < bytes.length) bytes[out++] = (group >> 8) & 0xff;
        if (out < bytes.length) bytes[out++] = group & 0xff;
    }
    return bytes;
}

const utf8 = new TextDecoder('utf-8');

export function decodeUtf8(bytes) {
    return utf8.decode(bytes);
}
