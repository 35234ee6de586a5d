// Throughput of the last minutes as an SVG area chart, fed by the history
// of the state snapshot and then by every status update. Sessions are drawn
// as a thin step line against their own scale. The time axis spans the
// points there are (at least 20 seconds, at most 10 minutes), so a server
// that has just started fills the chart too.

const SVG_NS = "http://www.w3.org/2000/svg";
const WINDOW_MS = 10 * 60 * 1000;
const MIN_SPAN_MS = 20 * 1000;
const MAX_POINTS = 600;
const WIDTH = 600;
const HEIGHT = 120;
const PAD_TOP = 8;

function el(name, attributes) {
  const node = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

// A round upper bound for the axis: 1, 2 or 5 times a power of ten.
function niceCeiling(value) {
  if (value <= 0) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  for (const step of [1, 2, 5, 10]) if (value <= step * power) return step * power;
  return 10 * power;
}

export function formatKBps(bytesPerSecond) {
  const kb = bytesPerSecond / 1024;
  if (kb >= 1024) return `${(kb / 1024).toFixed(kb >= 10240 ? 0 : 1)} MBps`;
  return `${kb >= 100 || kb === 0 ? Math.round(kb) : kb.toFixed(1)} KBps`;
}

// "45 seconds", "1 minute", "10 minutes".
function spanText(ms) {
  const seconds = Math.round(ms / 1000);
  if (seconds < 90) return `${seconds} seconds`;
  const minutes = Math.round(seconds / 60);
  return minutes === 1 ? "1 minute" : `${minutes} minutes`;
}

export class ThroughputChart {
  constructor(svg, scaleLabel, spanLabel) {
    this.svg = svg;
    this.scaleLabel = scaleLabel;
    this.spanLabel = spanLabel;
    this.points = [];
    svg.setAttribute("viewBox", `0 0 ${WIDTH} ${HEIGHT}`);
    svg.setAttribute("preserveAspectRatio", "none");
  }

  setHistory(history) {
    this.points = (history || []).map((p) => ({ t: p.t, bps: p.bps, sessions: p.sessions }));
    this.trim();
    this.render();
  }

  push(point) {
    if (typeof point.t !== "number") return;
    const last = this.points[this.points.length - 1];
    if (last && point.t < last.t) return;
    if (last && point.t === last.t) this.points[this.points.length - 1] = point;
    else this.points.push(point);
    this.trim();
    this.render();
  }

  trim() {
    const newest = this.points.length ? this.points[this.points.length - 1].t : 0;
    this.points = this.points.filter((p) => p.t >= newest - WINDOW_MS).slice(-MAX_POINTS);
  }

  render() {
    const svg = this.svg;
    svg.replaceChildren();
    for (const fraction of [0.25, 0.5, 0.75]) {
      const y = PAD_TOP + (HEIGHT - PAD_TOP) * fraction;
      svg.append(el("line", { x1: 0, x2: WIDTH, y1: y, y2: y, class: "chart-grid" }));
    }
    const points = this.points;
    if (points.length === 0) {
      this.scaleLabel.textContent = formatKBps(0);
      this.spanLabel.textContent = spanText(MIN_SPAN_MS);
      return;
    }
    const newest = points[points.length - 1].t;
    const span = Math.min(WINDOW_MS, Math.max(MIN_SPAN_MS, newest - points[0].t));
    const x = (t) => WIDTH - ((newest - t) / span) * WIDTH;
    // At least 1 KBps, so that a trickle does not fill the chart.
    const top = niceCeiling(Math.max(1, Math.max(...points.map((p) => p.bps)) / 1024)) * 1024;
    const y = (bps) => HEIGHT - (bps / top) * (HEIGHT - PAD_TOP);
    const maxSessions = Math.max(1, ...points.map((p) => p.sessions));
    const ys = (n) => HEIGHT - (n / maxSessions) * (HEIGHT - PAD_TOP) * 0.9;

    let line = "";
    let steps = "";
    points.forEach((p, i) => {
      const px = x(p.t).toFixed(1);
      line += `${i ? "L" : "M"}${px},${y(p.bps).toFixed(1)}`;
      steps += i ? `H${px}V${ys(p.sessions).toFixed(1)}` : `M${px},${ys(p.sessions).toFixed(1)}`;
    });
    const first = x(points[0].t).toFixed(1);
    const last = x(newest).toFixed(1);
    svg.append(
      el("path", { d: `${line}L${last},${HEIGHT}L${first},${HEIGHT}Z`, class: "chart-area" }),
      el("path", { d: line, class: "chart-line" }),
      el("path", { d: steps, class: "chart-sessions" }),
    );
    this.scaleLabel.textContent = formatKBps(top);
    this.spanLabel.textContent = spanText(span);
  }
}
