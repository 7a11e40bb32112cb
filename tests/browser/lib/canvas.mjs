// Reading the toolface circle's canvas: its geometry as the page's script lays it out and
// the colours of pixels at compass angles and distances from the centre.

// The square that holds the circle: centre and radius from the canvas's size.
export async function circleGeometry(page) {
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height };
  });
  const m = Math.min(size.w, size.h);
  return { ...size, m, cx: m / 2, cy: m / 2, r: (0.9 * m) / 2 };
}

// The canvas point at compass angle `a` (degrees, 0 at the top, clockwise) and relative
// distance `f` from the centre.
export function polar(g, a, f) {
  const rad = (a * Math.PI) / 180;
  return { x: g.cx + f * g.r * Math.sin(rad), y: g.cy - f * g.r * Math.cos(rad) };
}

// RGBA of the canvas pixels that hold the given points.
export async function pixels(page, points) {
  return page.evaluate((pts) => {
    const c = document.getElementById('canvas');
    const ctx = c.getContext('2d');
    return pts.map(({ x, y }) => Array.from(ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data));
  }, points);
}

export const colours = {
  disc: [0, 0, 127],
  sector: [0, 127, 127],
  scale: [200, 200, 200],
  line: [255, 255, 0],
};

export function isColour(px, rgb, tolerance = 2) {
  return px[3] === 255 && rgb.every((v, i) => Math.abs(px[i] - v) <= tolerance);
}

export function isEmpty(px) {
  return px[3] === 0;
}

// Inside the disc only the toolface lines put red into a pixel (the disc and the sector have
// none), so the red channel tells how much of the pixel a line covers.
export function isLineCovered(px) {
  return px[3] === 255 && px[0] >= 128;
}

export function hasLineColour(px) {
  return px[3] === 255 && px[0] >= 40;
}

// The pixels across a line through the point at (a, f): a horizontal run for steep lines,
// a vertical one for flat lines, `half` pixels to either side.
export function crossSection(g, a, f, half = 5) {
  const p = polar(g, a, f);
  const rad = (a * Math.PI) / 180;
  const steep = Math.abs(Math.cos(rad)) >= Math.abs(Math.sin(rad));
  const pts = [];
  for (let d = -half; d <= half; d++) {
    pts.push(steep ? { x: p.x + d, y: p.y } : { x: p.x, y: p.y + d });
  }
  return pts;
}

// How many pixels across the line at (a, f) it covers at least half.
export async function lineWidthAt(page, g, a, f) {
  const px = await pixels(page, crossSection(g, a, f));
  return px.filter(isLineCovered).length;
}

// Whether any pixel across (a, f) carries the toolface lines' colour.
export async function lineNear(page, g, a, f) {
  const px = await pixels(page, crossSection(g, a, f, 2));
  return px.some(hasLineColour);
}
