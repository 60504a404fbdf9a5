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
