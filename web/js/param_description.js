// Reads the parameter description the plug-in sends after every page load:
// {"id":"params","params":[{"default":50.0,"id":3,"max":100.0,"min":0.0,"name":"Mix",...}]}.
// Each entry's "id" is the parameter index used by every value message.

const isFiniteNumber = (v) => typeof v === 'number' && Number.isFinite(v);

function readParam(entry) {
    if (typeof entry !== 'object' || entry === null) return null;
    const { id, name, min, max } = entry;
    if (!Number.isInteger(id) || id < 0 || typeof name !== 'string') return null;
    if (!isFiniteNumber(min) || !isFiniteNumber(max) || !(max > min)) return null;
    if (!isFiniteNumber(entry.default)) return null;
    const defaultValue = Math.min(max, Math.max(min, entry.default));
    return { index: id, name, min, max, defaultValue, type: typeof entry.type === 'string' ? entry.type : '' };
}

// The parameters in index order, or null when the text is not such a description.
export function parseParamDescription(text) {
    let root;
    try {
        root = JSON.parse(text);
    } catch {
        return null;
    }
    if (typeof root !== 'object' || root === null || root.id !== 'params' || !Array.isArray(root.params)) return null;
    const params = root.params.map(readParam);
    if (params.length === 0 || params.includes(null)) return null;
    const indices = new Set(params.map((p) => p.index));
    if (indices.size !== params.length) return null;
    return params.sort((a, b) => a.index - b.index);
}

// The plain value the host derives from a normalized one: linear over the range, clamped.
export function toPlain(param, normalized) {
    const plain = (param.max - param.min) * normalized + param.min;
    return Math.min(param.max, Math.max(param.min, plain));
}

export function toNormalized(param, plain) {
    return (plain - param.min) / (param.max - param.min);
}
