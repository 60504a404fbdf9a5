// Payloads from the plug-in arrive as standard Base64 (A-Z a-z 0-9 + /, "=" padding,
// no line breaks). Anything else is refused rather than decoded leniently, so a
// damaged payload is dropped instead of being read as different bytes.

const kBase64Pattern = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

// The decoded bytes, or null when the text is not strict Base64.
export function decodeBase64(text) {
    if (typeof text !== 'string' || !kBase64Pattern.test(text)) return null;
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

const utf8 = new TextDecoder('utf-8');

export function decodeUtf8(bytes) {
    return utf8.decode(bytes);
}
