// The rotary graphic of a control: a ring of sixteen chunky segments that light up
// in whole steps, a thin exact arc inside it and a pointer on the cap. Drawn once in
// a 100 × 100 view box so it scales to any size; show() only moves what changes.

const kSvg = 'http://www.w3.org/2000/svg';
const kSegments = 16;
const kSweepDegrees = 270;
const kStartDegrees = -135;
const kGapDegrees = 3.5;

const svgElement = (name, attributes) => {
    const element = document.createElementNS(kSvg, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
};

// A point at the given angle (0 = straight up, clockwise) and radius around the centre.
const polar = (degrees, radius) => {
    const radians = (degrees * Math.PI) / 180;
    return [50 + radius * Math.sin(radians), 50 - radius * Math.cos(radians)];
};

function arcPath(fromDegrees, toDegrees, radius) {
    const [x0, y0] = polar(fromDegrees, radius);
    const [x1, y1] = polar(toDegrees, radius);
    const large = toDegrees - fromDegrees > 180 ? 1 : 0;
    return `M${x0.toFixed(2)} ${y0.toFixed(2)}A${radius} ${radius} 0 ${large} 1 ${x1.toFixed(2)} ${y1.toFixed(2)}`;
}

function segmentPath(index) {
    const span = kSweepDegrees / kSegments;
    const from = kStartDegrees + index * span + kGapDegrees / 2;
    const to = from + span - kGapDegrees;
    const [ax, ay] = polar(from, 47);
    const [bx, by] = polar(to, 47);
    const [cx, cy] = polar(to, 38);
    const [dx, dy] = polar(from, 38);
    const f = (v) => v.toFixed(2);
    return `M${f(ax)} ${f(ay)}A47 47 0 0 1 ${f(bx)} ${f(by)}L${f(cx)} ${f(cy)}A38 38 0 0 0 ${f(dx)} ${f(dy)}Z`;
}

export class KnobGraphic {
    #segments = [];
    #valueArc;
    #pointer;

    constructor() {
        this.element = svgElement('svg', { viewBox: '0 0 100 100', 'aria-hidden': 'true', focusable: 'false' });
        for (let i = 0; i < kSegments; ++i) {
            const segment = svgElement('path', { d: segmentPath(i), class: 'knob-segment' });
            this.#segments.push(segment);
            this.element.append(segment);
        }
        const arc = arcPath(kStartDegrees, kStartDegrees + kSweepDegrees, 33.5);
        this.element.append(svgElement('path', { d: arc, class: 'knob-track', pathLength: '100' }));
        this.#valueArc = svgElement('path', { d: arc, class: 'knob-arc', pathLength: '100' });
        this.element.append(this.#valueArc);
        this.element.append(svgElement('circle', { cx: 50, cy: 50, r: 28, class: 'knob-cap' }));
        this.#pointer = svgElement('line', { x1: 50, y1: 44, x2: 50, y2: 25, class: 'knob-pointer' });
        this.element.append(this.#pointer);
    }

    show(normalized) {
        const lit = Math.round(normalized * kSegments);
        this.#segments.forEach((segment, i) => segment.classList.toggle('is-lit', i < lit));
        this.#valueArc.setAttribute('stroke-dasharray', `${(normalized * 100).toFixed(3)} 100`);
        const angle = kStartDegrees + normalized * kSweepDegrees;
        this.#pointer.setAttribute('transform', `rotate(${angle.toFixed(2)} 50 50)`);
    }
}
