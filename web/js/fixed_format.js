// Fixed-point number text exactly as the plug-in's C "%.*f" writes it, so the page
// shows the same value text as the host. The binary value is rounded to the nearest
// text with the given number of decimals and exact ties go to the even digit;
// JavaScript's toFixed settles those ties upwards (0.125 gives "0.13" there, "0.12"
// in the host), which is why the rounding is done here with exact integer arithmetic.

const kFractionBits = 52n;
const kFractionMask = (1n << kFractionBits) - 1n;

// The finite, non-negative double as mantissa × 2^exponent, both exact.
function decompose(value) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value);
    const bits = view.getBigUint64(0);
    const biasedExponent = Number((bits >> kFractionBits) & 0x7ffn);
    const fraction = bits & kFractionMask;
    if (biasedExponent === 0) return { mantissa: fraction, exponent: -1074 };
    return { mantissa: fraction | (1n << kFractionBits), exponent: biasedExponent - 1075 };
}

// value × 10^decimals rounded to an integer, ties to even.
function scaledRounded(magnitude, decimals) {
    const { mantissa, exponent } = decompose(magnitude);
    const numerator = mantissa * 10n ** BigInt(decimals);
    if (exponent >= 0) return numerator << BigInt(exponent);
    const denominator = 1n << BigInt(-exponent);
    const quotient = numerator / denominator;
    const twiceRemainder = 2n * (numerator % denominator);
    if (twiceRemainder < denominator) return quotient;
    if (twiceRemainder > denominator) return quotient + 1n;
    return quotient % 2n === 0n ? quotient : quotient + 1n;
}

export function formatFixed(value, decimals) {
    if (!Number.isFinite(value)) return String(value);
    const digits = scaledRounded(Math.abs(value), decimals).toString().padStart(decimals + 1, '0');
    const sign = value < 0 || Object.is(value, -0) ? '-' : '';
    if (decimals === 0) return sign + digits;
    return `${sign}${digits.slice(0, -decimals)}.${digits.slice(-decimals)}`;
}
