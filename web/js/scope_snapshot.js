// The scope reply: 512 little-endian float32 points of the recent output (oldest
// first, the mean of both channels after the volume stage) followed by one float32,
// the largest absolute output sample of either channel since the previous request.

export const kScopePointCount = 512;
export const kScopeSnapshotBytes = kScopePointCount * 4 + 4;

// { points: Float32Array, peak } or null when the bytes are not such a snapshot.
export function readScopeSnapshot(bytes) {
    if (!(bytes instanceof Uint8Array) || bytes.length !== kScopeSnapshotBytes) return null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const points = new Float32Array(kScopePointCount);
    for (let k = 0; k < kScopePointCount; ++k) {
        const point = view.getFloat32(k * 4, true);
        if (!Number.isFinite(point)) return null;
        points[k] = point;
    }
    const peak = view.getFloat32(kScopePointCount * 4, true);
    if (!Number.isFinite(peak) || peak < 0) return null;
    return { points, peak };
}
