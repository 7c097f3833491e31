// The plan drawn on a canvas: a grid in level units (x east, y north), the
// walls with ticks on the side they face, the player's start with its
// clearance, the robots' rings as paths with their waypoints, the heat map
// of lost life, and what the editor marks (selection, the shape being
// drawn, the walls a compiler's message names). Also the reverse: which
// point or wall lies under the pointer.
import {collisionDistance, cornersOf, distanceToSegment, robotRadius, start, startClearance, wallsOf} from "./geometry.js";

const colours = {
  background: "#15171a", grid: "#22262b", gridMajor: "#2f353c", axis: "#46505a",
  wall: "#e8e2d0", pillar: "#d9b26f", open: "#9fc6e8", front: "#e0703a",
  robot: "#7ee0a0", waypoint: "#4fae73", start: "#f2d14b", startRing: "#f2d14b",
  selected: "#4fc3ff", error: "#ff4545", drawing: "#ffffff", hover: "#8fd8ff",
};

// Pixels per level unit, at the closest and the widest: wide enough to show
// a plan whose points reach the compiler's bound of +-100000000 whole.
const closest = 40;
const widest = 1e-6;
// Grid steps of 1, 2 and 5 times a power of ten, up to that bound.
const gridSteps = Array.from({length: 9}, (_, e) => [1, 2, 5].map((m) => m * 10 ** e)).flat();

export function createPlanView(canvas) {
  const context = canvas.getContext("2d");
  const view = {centerX: 200, centerY: 200, scale: 1.5};   // scale: pixels per unit
  let width = 0, height = 0;

  function resize() {
    const ratio = window.devicePixelRatio || 1;
    width = canvas.clientWidth;
    height = canvas.clientHeight;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
  }

  const toScreen = (x, y) => ({x: width / 2 + (x - view.centerX) * view.scale, y: height / 2 - (y - view.centerY) * view.scale});
  const toWorld = (sx, sy) => ({x: view.centerX + (sx - width / 2) / view.scale, y: view.centerY - (sy - height / 2) / view.scale});

  function fit(box) {
    const w = Math.max(box.maxX - box.minX, 50), h = Math.max(box.maxY - box.minY, 50);
    view.scale = Math.max(widest, Math.min(closest, Math.min(width / (w * 1.15), height / (h * 1.15))));
    view.centerX = (box.minX + box.maxX) / 2;
    view.centerY = (box.minY + box.maxY) / 2;
  }

  function zoomAt(sx, sy, factor) {
    const before = toWorld(sx, sy);
    view.scale = Math.max(widest, Math.min(closest, view.scale * factor));
    const after = toWorld(sx, sy);
    view.centerX += before.x - after.x;
    view.centerY += before.y - after.y;
  }

  function panBy(dx, dy) {
    view.centerX -= dx / view.scale;
    view.centerY += dy / view.scale;
  }

  // --- Drawing ---------------------------------------------------------------------

  function line(x1, y1, x2, y2) {
    const a = toScreen(x1, y1), b = toScreen(x2, y2);
    context.moveTo(a.x, a.y);
    context.lineTo(b.x, b.y);
  }

  function gridStep() {
    return gridSteps.find((s) => s * view.scale >= 12) || gridSteps.at(-1);
  }

  function drawGrid() {
    context.fillStyle = colours.background;
    context.fillRect(0, 0, width, height);
    const step = gridStep();
    const major = step * 5;
    const a = toWorld(0, height), b = toWorld(width, 0);
    for (const [every, colour] of [[step, colours.grid], [major, colours.gridMajor]]) {
      context.beginPath();
      for (let x = Math.ceil(a.x / every) * every; x <= b.x; x += every) line(x, a.y, x, b.y);
      for (let y = Math.ceil(a.y / every) * every; y <= b.y; y += every) line(a.x, y, b.x, y);
      context.strokeStyle = colour;
      context.lineWidth = 1;
      context.stroke();
    }
    context.beginPath();
    line(0, a.y, 0, b.y);
    line(a.x, 0, b.x, 0);
    context.strokeStyle = colours.axis;
    context.stroke();
    context.fillStyle = colours.axis;
    context.font = "11px system-ui, sans-serif";
    context.fillText(`grid ${step}, lines every ${major}`, 8, height - 8);
  }

  function drawHeat(heat) {
    if (!heat || !heat.cells.size) return;
    const size = heat.cellSize;
    for (const [key, amount] of heat.cells) {
      const [cx, cy] = key.split(",").map(Number);
      const a = toScreen(cx * size, (cy + 1) * size);
      const side = size * view.scale;
      // A square root, so that a place hit once still shows beside the worst.
      const share = Math.sqrt(Math.min(1, amount / heat.most));
      context.fillStyle = `rgba(255, ${Math.round(230 - 200 * share)}, 30, ${0.7 + 0.3 * share})`;
      context.fillRect(a.x, a.y, side, side);
    }
  }

  function drawWalls(shape, colour, width_ = 2) {
    const walls = wallsOf(shape);
    context.beginPath();
    for (const w of walls) line(w.x1, w.y1, w.x2, w.y2);
    context.strokeStyle = colour;
    context.lineWidth = width_;
    context.lineCap = "round";
    context.stroke();
    // The front of each wall: ticks on the side it faces, where it is seen and solid.
    context.beginPath();
    const tick = 7;
    for (const w of walls) {
      const length = Math.hypot(w.x2 - w.x1, w.y2 - w.y1);
      const nx = (w.y2 - w.y1) / length, ny = -(w.x2 - w.x1) / length;
      const count = Math.max(1, Math.min(12, Math.floor((length * view.scale) / 26)));
      for (let k = 0; k < count; ++k) {
        const t = (k + 0.5) / count;
        const p = toScreen(w.x1 + (w.x2 - w.x1) * t, w.y1 + (w.y2 - w.y1) * t);
        context.moveTo(p.x, p.y);
        context.lineTo(p.x + nx * tick, p.y - ny * tick);
      }
    }
    context.strokeStyle = colours.front;
    context.lineWidth = 1.5;
    context.stroke();
  }

  function drawPoints(points, colour, radius = 3) {
    context.fillStyle = colour;
    for (const p of points) {
      const s = toScreen(p.x, p.y);
      context.fillRect(s.x - radius, s.y - radius, radius * 2, radius * 2);
    }
  }

  // A path through the points, closed when asked.
  function pathThrough(points, closed) {
    context.beginPath();
    points.forEach((p, i) => {
      const s = toScreen(p.x, p.y);
      if (i === 0) context.moveTo(s.x, s.y);
      else context.lineTo(s.x, s.y);
    });
    if (closed) context.closePath();
  }

  function drawRing(shape, colour) {
    const corners = cornersOf(shape);
    if (!corners.length) return;
    pathThrough(corners, true);
    context.setLineDash([6, 4]);
    context.strokeStyle = colour;
    context.lineWidth = 1.5;
    context.stroke();
    context.setLineDash([]);
    // The way round: an arrowhead in the middle of each side.
    for (let i = 0; i < corners.length && corners.length > 1; ++i) {
      const a = toScreen(corners[i].x, corners[i].y), b = toScreen(corners[(i + 1) % corners.length].x,
                                                                   corners[(i + 1) % corners.length].y);
      const length = Math.hypot(b.x - a.x, b.y - a.y);
      if (length < 24) continue;
      const ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
      const mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      context.beginPath();
      context.moveTo(mx + ux * 5, my + uy * 5);
      context.lineTo(mx - ux * 4 - uy * 4, my - uy * 4 + ux * 4);
      context.lineTo(mx - ux * 4 + uy * 4, my - uy * 4 - ux * 4);
      context.closePath();
      context.fillStyle = colour;
      context.fill();
    }
  }

  function octagon(x, y, radius) {
    const corners = Array.from({length: 8}, (_, k) => ({x: x + radius * Math.cos((k * Math.PI) / 4),
                                                         y: y + radius * Math.sin((k * Math.PI) / 4)}));
    pathThrough(corners, true);
  }

  function drawRobotFile(robots) {
    for (const ring of robots || []) {
      context.fillStyle = colours.waypoint;
      for (const w of ring) {
        const s = toScreen(w.x, w.y);
        context.beginPath();
        context.arc(s.x, s.y, 2, 0, Math.PI * 2);
        context.fill();
      }
      if (ring.length) {
        octagon(ring[0].x, ring[0].y, Math.max(robotRadius, 3 / view.scale));
        context.fillStyle = colours.robot;
        context.fill();
      }
    }
  }

  function circle(x, y, radius) {
    const s = toScreen(x, y);
    context.beginPath();
    context.arc(s.x, s.y, Math.max(1, radius * view.scale), 0, Math.PI * 2);
  }

  function drawStart() {
    circle(start.x, start.y, collisionDistance);
    context.fillStyle = "rgba(242, 209, 75, 0.18)";
    context.fill();
    circle(start.x, start.y, startClearance);
    context.setLineDash([3, 3]);
    context.strokeStyle = colours.startRing;
    context.lineWidth = 1;
    context.stroke();
    context.setLineDash([]);
    // Looking north, along +y.
    const s = toScreen(start.x, start.y);
    const tip = Math.max(14, 26 * view.scale);
    context.beginPath();
    context.moveTo(s.x, s.y);
    context.lineTo(s.x, s.y - tip);
    context.moveTo(s.x - 5, s.y - tip + 7);
    context.lineTo(s.x, s.y - tip);
    context.lineTo(s.x + 5, s.y - tip + 7);
    context.strokeStyle = colours.start;
    context.lineWidth = 2;
    context.stroke();
  }

  // The walls and points a message names, in red; returns where its label goes.
  function drawMarks(marks) {
    let anchor = null;
    for (const {shape, points, walls} of marks) {
      context.beginPath();
      for (const w of walls) line(w.x1, w.y1, w.x2, w.y2);
      context.strokeStyle = colours.error;
      context.lineWidth = 5;
      context.globalAlpha = 0.8;
      context.stroke();
      context.globalAlpha = 1;
      const at = points.length ? points : cornersOf(shape);
      drawPoints(at, colours.error, 4);
      const first = walls.length ? {x: (walls[0].x1 + walls[0].x2) / 2, y: (walls[0].y1 + walls[0].y2) / 2} : at[0];
      if (!anchor && first) anchor = toScreen(first.x, first.y);
    }
    return anchor;
  }

  // scene: {plan, robots (shapes), robotFile, selection, drawing, marks, heat, showHeat}
  function draw(scene) {
    drawGrid();
    if (scene.showHeat) drawHeat(scene.heat);
    for (const shape of scene.plan) {
      drawWalls(shape, shape.kind === "pillar" ? colours.pillar : shape.kind === "room" ? colours.wall : colours.open);
    }
    drawStart();
    for (const shape of scene.robots) drawRing(shape, colours.robot);
    drawRobotFile(scene.robotFile);
    const sel = scene.selection;
    if (sel && sel.shape) {
      if (sel.shape.kind === "robot") drawRing(sel.shape, colours.selected);
      else drawWalls(sel.shape, colours.selected, 3);
      drawPoints(sel.shape.points, colours.selected, 3);
      if (sel.point >= 0 && sel.shape.points[sel.point]) drawPoints([sel.shape.points[sel.point]], "#ffffff", 5);
    }
    if (scene.hover && scene.hover.shape && (!sel || scene.hover.shape !== sel.shape)) {
      drawPoints(scene.hover.shape.points, colours.hover, 2.5);
    }
    for (const shapes of [scene.plan, scene.robots]) for (const s of shapes) drawPoints(s.points, "#aab4bf", 2);
    if (scene.drawing) drawRubberBand(scene.drawing);
    return drawMarks(scene.marks || []);
  }

  function drawRubberBand({points, cursor, closed}) {
    const all = cursor ? [...points, cursor] : points;
    if (!all.length) return;
    pathThrough(all, closed && all.length > 2);
    context.setLineDash([4, 4]);
    context.strokeStyle = colours.drawing;
    context.lineWidth = 1;
    context.stroke();
    context.setLineDash([]);
    drawPoints(all, colours.drawing, 3);
  }

  // --- What lies under the pointer ---------------------------------------------------

  // The nearest point within `reach` pixels, else the nearest wall or ring
  // side: {shape, index, point (index or -1), edge (index of its first point or -1)}.
  function hit(shapeLists, sx, sy, reach = 7) {
    let best = null, bestD = reach;
    for (const shapes of shapeLists) {
      for (const shape of shapes) {
        shape.points.forEach((p, i) => {
          const s = toScreen(p.x, p.y);
          const d = Math.hypot(s.x - sx, s.y - sy);
          if (d <= bestD) best = {shape, point: i, edge: -1}, bestD = d;
        });
      }
    }
    if (best) return best;
    bestD = reach - 2;
    for (const shapes of shapeLists) {
      for (const shape of shapes) {
        const corners = shape.points;
        const closed = shape.kind !== "wall left" && shape.kind !== "wall right";
        const edges = closed ? corners.length : corners.length - 1;
        for (let e = 0; e < edges; ++e) {
          const a = toScreen(corners[e].x, corners[e].y);
          const b = toScreen(corners[(e + 1) % corners.length].x, corners[(e + 1) % corners.length].y);
          const d = distanceToSegment(sx, sy, a.x, a.y, b.x, b.y);
          if (d <= bestD) best = {shape, point: -1, edge: e}, bestD = d;
        }
      }
    }
    return best;
  }

  return {view, resize, fit, toScreen, toWorld, zoomAt, panBy, draw, hit, gridStep};
}
