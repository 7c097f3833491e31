// The plan's geometry as the level compiler sees it: which way each wall of
// a shape faces, distances, and the bounds of what is drawn.

export const start = {x: 50, y: 50};
export const collisionDistance = 11.5;   // the player's circle
export const startClearance = 12;        // what the compiler asks of the start
export const robotRadius = 4;

// The shape's points as the compiler keeps them: a closed shape's repeated
// first point at the end only closes it.
export function cornersOf(shape) {
  const points = shape.points;
  const n = points.length;
  if (shape.kind !== "wall left" && shape.kind !== "wall right" && n >= 2 &&
      points[0].x === points[n - 1].x && points[0].y === points[n - 1].y) {
    return points.slice(0, n - 1);
  }
  return points;
}

function doubleArea(points) {
  let sum = 0;
  for (let i = 0; i < points.length; ++i) {
    const a = points[i], b = points[(i + 1) % points.length];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// The walls of a shape: [{x1, y1, x2, y2, from}] running left to right as
// seen from the front (so the front lies to the right of 1 -> 2); `from` is
// the index of the written point the wall's edge starts at, whose line the
// compiler names in its messages.
export function wallsOf(shape) {
  const corners = cornersOf(shape);
  const closed = shape.kind === "room" || shape.kind === "pillar";
  if (!closed && shape.kind !== "wall left" && shape.kind !== "wall right") return [];
  const n = corners.length;
  const edges = closed ? (n >= 3 ? n : 0) : Math.max(0, n - 1);
  let reverse = shape.kind === "wall left";
  if (closed) reverse = (shape.kind === "room") === (doubleArea(corners) > 0);
  const walls = [];
  for (let e = 0; e < edges; ++e) {
    const a = corners[e], b = corners[(e + 1) % n];
    if (a.x === b.x && a.y === b.y) continue;
    walls.push(reverse ? {x1: b.x, y1: b.y, x2: a.x, y2: a.y, from: e} : {x1: a.x, y1: a.y, x2: b.x, y2: b.y, from: e});
  }
  return walls;
}

export function distanceToSegment(px, py, x1, y1, x2, y2) {
  const ex = x2 - x1, ey = y2 - y1;
  const qx = px - x1, qy = py - y1;
  const length2 = ex * ex + ey * ey;
  const t = length2 > 0 ? Math.min(1, Math.max(0, (qx * ex + qy * ey) / length2)) : 0;
  return Math.hypot(qx - t * ex, qy - t * ey);
}

// The corners of every shape and the start, as {minX, minY, maxX, maxY}.
export function boundsOf(shapeLists) {
  const box = {minX: start.x - 60, minY: start.y - 60, maxX: start.x + 60, maxY: start.y + 60};
  for (const shapes of shapeLists) {
    for (const shape of shapes) {
      for (const p of shape.points) {
        box.minX = Math.min(box.minX, p.x);
        box.minY = Math.min(box.minY, p.y);
        box.maxX = Math.max(box.maxX, p.x);
        box.maxY = Math.max(box.maxY, p.y);
      }
    }
  }
  return box;
}

// gegner.dat read back: [[{x, y, toX, toY}]] per robot, each waypoint with
// the point its leg heads for.
export function readRobotFile(text) {
  const numbers = text.split(/\s+/).filter(Boolean).map(Number);
  const robots = [];
  let at = 0;
  const count = numbers[at++] || 0;
  for (let r = 0; r < count && at < numbers.length; ++r) {
    const m = numbers[at++];
    const ring = [];
    for (let i = 0; i < m && at + 6 <= numbers.length; ++i, at += 6) {
      const [x, y, legX, legY] = numbers.slice(at, at + 4);
      ring.push({x, y, toX: legX - x, toY: legY - y});
    }
    robots.push(ring);
  }
  return robots;
}
