// The colours the canvases draw with. They live with the page's other colours, as
// custom properties in styles/theme.css; each is read from the style sheet once, on
// first use, and kept.

const colours = new Map();

export function paletteColour(name) {
    let colour = colours.get(name);
    if (colour === undefined) {
        colour = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
        if (colour) colours.set(name, colour); // not before the style sheet applies
    }
    return colour;
}

const channels = new Map();
let probe = null;

// The colour `name` as { r, g, b, a } (channels 0 to 255, a from 0 to 1), for
// what is drawn pixel by pixel. A canvas normalises the colour's text as it does a
// fill style's, to a hexadecimal "#rrggbb" when opaque, else the four numbers in
// parentheses. Transparent black while the style sheet has not applied yet.
export function paletteRgba(name) {
    const known = channels.get(name);
    if (known) return known;
    const colour = paletteColour(name);
    if (!colour) return { r: 0, g: 0, b: 0, a: 0 };
    probe ??= document.createElement('canvas').getContext('2d');
    probe.fillStyle = colour;
    const text = probe.fillStyle;
    let parsed;
    if (text.startsWith('#')) {
        const value = Number.parseInt(text.slice(1), 16);
        parsed = { r: value >> 16, g: (value >> 8) & 0xff, b: value & 0xff, a: 1 };
    } else {
        const [r, g, b, a = 1] = text.slice(text.indexOf('(') + 1, -1).split(',').map(Number);
        parsed = { r, g, b, a };
    }
    channels.set(name, parsed);
    return parsed;
}
