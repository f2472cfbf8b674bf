// Charts drawn as SVG from columns the page has read: an x-y plot area with ticked axes and
// unit titles, and on it bands (filled between two curves), lines and points. Each chart
// carries its data domain on the <svg> (data-domain "xmin xmax ymin ymax") and its plot area
// as the rect of class "frame", so that a value maps to a pixel as the chart drew it.
"use strict";

const Plot = (() => {
  const NS = "http://www.w3.org/2000/svg";

  function svg(tag, attrs, ...children) {
    const e = document.createElementNS(NS, tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null) continue;
      if (k === "text") e.textContent = v;
      else e.setAttribute(k, v);
    }
    for (const c of children.flat(Infinity)) if (c) e.append(c);
    return e;
  }

  // A step of 1, 2 or 5 times a power of ten giving about `count` steps over `span`.
  function niceStep(span, count) {
    if (!(span > 0)) return 1;
    const raw = span / count;
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 5]) if (m * power >= raw) return m * power;
    return 10 * power;
  }

  // [low, high, step]: the range of the finite values, widened by `pad` of its span on each
  // side, then to whole steps (a range without span is widened around its value).
  function domain(values, count, pad = 0) {
    let lo = Infinity, hi = -Infinity;
    for (const v of values) {
      if (!Number.isFinite(v)) continue;
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
    if (lo > hi) lo = 0, hi = 1;
    if (lo === hi) {
      const d = Math.abs(lo) > 0 ? Math.abs(lo) * 0.1 : 1;
      lo -= d;
      hi += d;
    }
    const margin = (hi - lo) * pad;
    lo -= margin;
    hi += margin;
    const step = niceStep(hi - lo, count);
    return [Math.floor(lo / step + 1e-9) * step, Math.ceil(hi / step - 1e-9) * step, step];
  }

  const decimalsOf = (step) => Math.max(0, Math.min(10, -Math.floor(Math.log10(step) + 1e-9)));

  // A chart of `series` in an SVG of `width` x `height` pixels.
  // series: [{kind: "band" | "line" | "points", x: [..], y: [..], y2: [..] (band: the upper
  // curve), className, label, title: (i) => text (points)}]; x, y: {title, values: extra
  // values the domain takes in, zero: draw the line y = 0}.
  function chart({ width, height, x, y, series, className }) {
    const margin = { left: 64, right: 96, top: 12, bottom: 44 };
    const area = { x: margin.left, y: margin.top, w: width - margin.left - margin.right,
                   h: height - margin.top - margin.bottom };
    const xs = series.flatMap((s) => s.x);
    const ys = series.flatMap((s) => (s.y2 ? s.y.concat(s.y2) : s.y));
    const [x0, x1, xStep] = domain(xs.concat(x.values || []), 6);
    const [y0, y1, yStep] = domain(ys.concat(y.values || [], y.zero ? [0] : []), 5, 0.04);
    const px = (v) => area.x + ((v - x0) / (x1 - x0)) * area.w;
    const py = (v) => area.y + area.h - ((v - y0) / (y1 - y0)) * area.h;
    const fixed = (v) => (Math.round(v * 100) / 100).toFixed(2);
    const clip = "clip-" + Math.random().toString(36).slice(2);

    const grid = [];
    const xd = decimalsOf(xStep), yd = decimalsOf(yStep);
    for (let v = x0, i = 0; v <= x1 + xStep / 2 && i < 100; v = x0 + ++i * xStep) {
      grid.push(svg("line", { class: "grid", x1: fixed(px(v)), x2: fixed(px(v)), y1: area.y,
                              y2: area.y + area.h }),
                svg("text", { class: "tick x", x: fixed(px(v)), y: area.y + area.h + 16,
                              "text-anchor": "middle", text: v.toFixed(xd) }));
    }
    for (let v = y0, i = 0; v <= y1 + yStep / 2 && i < 100; v = y0 + ++i * yStep) {
      grid.push(svg("line", { class: "grid", y1: fixed(py(v)), y2: fixed(py(v)), x1: area.x,
                              x2: area.x + area.w }),
                svg("text", { class: "tick y", x: area.x - 5, y: fixed(py(v) + 4),
                              "text-anchor": "end", text: (Math.abs(v) < yStep / 1e6 ? 0 : v).toFixed(yd) }));
    }
    const path = (s, values) => s.x.map((v, i) => [v, values[i]])
        .filter(([a, b]) => Number.isFinite(a) && Number.isFinite(b))
        .map(([a, b]) => fixed(px(a)) + "," + fixed(py(b)));
    const drawn = [];
    const labels = [];
    for (const s of series) {
      if (s.kind === "band") {
        const lower = path(s, s.y), upper = path(s, s.y2).reverse();
        drawn.push(svg("polygon", { class: "band " + (s.className || ""),
                                    points: lower.concat(upper).join(" ") }, svg("title", { text: s.label })));
      } else if (s.kind === "line") {
        const points = path(s, s.y);
        drawn.push(svg("polyline", { class: "line " + (s.className || ""), points: points.join(" ") },
                       svg("title", { text: s.label })));
        if (s.label && points.length) {
          const last = points[points.length - 1].split(",").map(Number);
          labels.push({ y: last[1], text: s.label, className: s.className });
        }
      } else {
        s.x.forEach((v, i) => {
          if (!Number.isFinite(v) || !Number.isFinite(s.y[i])) return;
          drawn.push(svg("circle", { class: "point " + (s.className || ""), cx: fixed(px(v)),
                                     cy: fixed(py(s.y[i])), r: 3.5 },
                         svg("title", { text: s.title ? s.title(i) : "" })));
        });
      }
    }
    // Line labels beside the plot's right edge, kept apart from one another.
    labels.sort((a, b) => a.y - b.y);
    let floor = -Infinity;
    const labelNodes = labels.map((l) => {
      const yy = Math.max(Math.min(Math.max(l.y, area.y + 4), area.y + area.h), floor + 12);
      floor = yy;
      return svg("text", { class: "label " + (l.className || ""), x: area.x + area.w + 6,
                           y: fixed(yy + 4), text: l.text });
    });
    const zero = y.zero && y0 < 0 && y1 > 0
        ? svg("line", { class: "zero", x1: area.x, x2: area.x + area.w, y1: fixed(py(0)),
                        y2: fixed(py(0)) })
        : null;
    return svg("svg", { class: "plot " + (className || ""), width, height,
                        viewBox: `0 0 ${width} ${height}`, "data-domain": [x0, x1, y0, y1].join(" ") },
        svg("defs", {}, svg("clipPath", { id: clip },
            svg("rect", { x: area.x, y: area.y, width: area.w, height: area.h }))),
        svg("rect", { class: "frame", x: area.x, y: area.y, width: area.w, height: area.h }),
        grid, svg("g", { "clip-path": `url(#${clip})` }, zero, drawn), labelNodes,
        svg("text", { class: "title x", x: area.x + area.w / 2, y: height - 6,
                      "text-anchor": "middle", text: x.title }),
        svg("text", { class: "title y", transform: `translate(14 ${area.y + area.h / 2}) rotate(-90)`,
                      "text-anchor": "middle", text: y.title }));
  }

  return { chart, niceStep, domain };
})();
