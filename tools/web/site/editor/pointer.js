// The mouse and the keys on the plan: drawing shapes point by point,
// selecting, moving and deleting points and shapes, adding a point on a
// wall, panning and zooming. Every change goes into the source texts
// (sources.js), where the drawing reads it back from.
import {closedKinds, addShape, deletePoint, deleteShape, insertPoint, movePoints, setKeyword} from "./sources.js";

const toolKeys = {v: "select", r: "room", p: "pillar", l: "wall left", w: "wall right", b: "robot"};

export function attachPointer(editor) {
  const {canvas, planView, state} = editor;
  let drag = null;   // {kind: "point" | "shape" | "pan", ...}

  const listOf = (kind) => (kind === "robot" ? "robots" : "plan");
  const shapesOf = (list) => (list === "plan" ? state.planShapes : state.robotShapes);
  const textOf = (list) => (list === "plan" ? state.plan : state.robots);

  function setText(list, text, options) {
    if (list === "plan") editor.setTexts(text, state.robots, options);
    else editor.setTexts(state.plan, text, options);
  }

  function snapped(world) {
    const step = editor.snap();
    return {x: Math.round(world.x / step) * step, y: Math.round(world.y / step) * step};
  }

  function local(e) {
    const box = canvas.getBoundingClientRect();
    return {x: e.clientX - box.left, y: e.clientY - box.top};
  }

  // --- Drawing a shape -------------------------------------------------------------

  function addPoint(at) {
    const kind = editor.tool();
    const list = listOf(kind);
    const d = state.drawing;
    if (!d) {
      setText(list, addShape(textOf(list), kind, {}, [at]));
      state.drawing = {list, kind, shape: shapesOf(list).length - 1};
      return;
    }
    const shape = shapesOf(d.list)[d.shape];
    if (!shape) {
      editor.stopDrawing();
      return;
    }
    const points = shape.points;
    const last = points[points.length - 1];
    // The same point again (a double-click) ends the shape; so does the
    // first point of a closed one.
    if (last && last.x === at.x && last.y === at.y) {
      editor.stopDrawing();
      return;
    }
    if (closedKinds.has(d.kind) && points.length >= 3 && points[0].x === at.x && points[0].y === at.y) {
      editor.stopDrawing();
      return;
    }
    setText(d.list, insertPoint(textOf(d.list), shape, points.length, at.x, at.y));
  }

  // --- Selecting and moving ------------------------------------------------------------

  function refOf(hit) {
    const list = hit.shape.kind === "robot" ? "robots" : "plan";
    return {list, shape: shapesOf(list).indexOf(hit.shape), point: hit.point};
  }

  function startDrag(e, at) {
    const hit = planView.hit([state.robotShapes, state.planShapes], at.x, at.y);
    if (!hit) {
      state.selection = null;
      drag = {kind: "pan", last: at};
      canvas.classList.add("panning");
      editor.redraw();
      return;
    }
    state.selection = refOf(hit);
    const shape = hit.shape;
    drag = {kind: hit.point >= 0 ? "point" : "shape", ref: state.selection, before: editor.snapshot(),
            from: snapped(planView.toWorld(at.x, at.y)), origin: shape.points.map((p) => ({x: p.x, y: p.y})), moved: false};
    editor.redraw();
  }

  function moveDrag(at) {
    if (drag.kind === "pan") {
      planView.panBy(at.x - drag.last.x, at.y - drag.last.y);
      drag.last = at;
      editor.redraw();
      return;
    }
    const shape = shapesOf(drag.ref.list)[drag.ref.shape];
    if (!shape) return;
    const here = snapped(planView.toWorld(at.x, at.y));
    const moves = [];
    if (drag.kind === "point") {
      const p = shape.points[drag.ref.point];
      if (p && (p.x !== here.x || p.y !== here.y)) moves.push({point: p, x: here.x, y: here.y});
    } else {
      const dx = here.x - drag.from.x, dy = here.y - drag.from.y;
      shape.points.forEach((p, i) => {
        const to = {x: drag.origin[i].x + dx, y: drag.origin[i].y + dy};
        if (p.x !== to.x || p.y !== to.y) moves.push({point: p, ...to});
      });
    }
    if (!moves.length) return;
    drag.moved = true;
    setText(drag.ref.list, movePoints(textOf(drag.ref.list), moves), {record: false});
  }

  function endDrag() {
    if (drag && drag.moved) editor.remember(drag.before);
    drag = null;
    canvas.classList.remove("panning");
  }

  // A point added on the wall under the pointer, between the two it joins.
  function pointOnWall(at) {
    const hit = planView.hit([state.robotShapes, state.planShapes], at.x, at.y);
    if (!hit || hit.edge < 0) return;
    const ref = refOf(hit);
    const p = snapped(planView.toWorld(at.x, at.y));
    setText(ref.list, insertPoint(textOf(ref.list), hit.shape, hit.edge + 1, p.x, p.y));
    state.selection = {...ref, point: hit.edge + 1};
  }

  function deleteSelection(wholeShape = false) {
    const sel = state.selection;
    const shape = sel && shapesOf(sel.list)[sel.shape];
    if (!shape) return;
    // The last point takes its shape with it: a keyword without points could not be picked again.
    if (sel.point >= 0 && !wholeShape && shape.points[sel.point] && shape.points.length > 1) {
      setText(sel.list, deletePoint(textOf(sel.list), shape.points[sel.point]));
      state.selection = {...sel, point: -1};
    } else {
      setText(sel.list, deleteShape(textOf(sel.list), shape));
      state.selection = null;
    }
    editor.redraw();
  }

  function nudge(dx, dy) {
    const sel = state.selection;
    const shape = sel && shapesOf(sel.list)[sel.shape];
    if (!shape) return;
    const points = sel.point >= 0 ? [shape.points[sel.point]] : shape.points;
    setText(sel.list, movePoints(textOf(sel.list), points.map((p) => ({point: p, x: p.x + dx, y: p.y + dy}))));
  }

  // --- Events ---------------------------------------------------------------------------

  canvas.addEventListener("pointerdown", (e) => {
    canvas.focus();
    const at = local(e);
    canvas.setPointerCapture(e.pointerId);
    if (e.button === 1 || e.button === 2 || (e.button === 0 && spaceHeld)) {
      drag = {kind: "pan", last: at};
      canvas.classList.add("panning");
      return;
    }
    if (e.button !== 0) return;
    if (editor.tool() === "select") startDrag(e, at);
    else addPoint(snapped(planView.toWorld(at.x, at.y)));
  });

  canvas.addEventListener("pointermove", (e) => {
    const at = local(e);
    const world = planView.toWorld(at.x, at.y);
    const p = snapped(world);
    editor.pointerText(`${p.x} ${p.y}`);
    if (drag) {
      moveDrag(at);
      return;
    }
    if (state.drawing) {
      editor.setRubber(p);
      editor.redraw();
    } else if (editor.tool() === "select") {
      editor.setHover(planView.hit([state.robotShapes, state.planShapes], at.x, at.y));
      editor.redraw();
    }
  });

  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", endDrag);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("dblclick", (e) => {
    if (editor.tool() === "select") pointOnWall(local(e));
  });
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const at = local(e);
    planView.zoomAt(at.x, at.y, Math.exp(-e.deltaY * (e.deltaMode === 1 ? 0.05 : 0.0015)));
    editor.redraw();
  }, {passive: false});

  let spaceHeld = false;
  const typing = (e) => e.target.closest && e.target.closest("input, textarea, select, [contenteditable]");
  document.addEventListener("keyup", (e) => {
    if (e.key === " ") spaceHeld = false;
  });
  document.addEventListener("keydown", (e) => {
    if (typing(e) || e.ctrlKey || e.metaKey || e.altKey || !document.getElementById("game").hidden) return;
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    const step = e.shiftKey ? editor.snap() * 10 : editor.snap();
    if (key === " ") {
      spaceHeld = true;
    } else if (toolKeys[key]) {
      editor.setTool(toolKeys[key]);
    } else if (key === "f") {
      editor.fitView();
    } else if (key === "Enter" || key === "Escape") {
      if (state.drawing) editor.stopDrawing();
      else if (key === "Escape") state.selection = null;
    } else if (key === "Delete" || key === "Backspace") {
      if (state.drawing) {
        // The last point drawn goes; with it the last, the whole shape.
        const {list, shape: index} = state.drawing;
        const shape = shapesOf(list)[index];
        if (shape && shape.points.length > 1) {
          setText(list, deletePoint(textOf(list), shape.points.at(-1)));
        } else if (shape) {
          state.drawing = null;
          setText(list, deleteShape(textOf(list), shape));
        }
      } else {
        deleteSelection(e.shiftKey);
      }
    } else if (key === "ArrowLeft" || key === "ArrowRight" || key === "ArrowUp" || key === "ArrowDown") {
      const [dx, dy] = {ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step]}[key];
      if (!state.selection) return;
      nudge(dx, dy);
    } else {
      return;
    }
    e.preventDefault();
    editor.redraw();
  });

  return {
    deleteSelection,
    setKeyword(kind, options) {
      const sel = state.selection;
      const shape = sel && shapesOf(sel.list)[sel.shape];
      if (shape) setText(sel.list, setKeyword(textOf(sel.list), shape, kind, options));
    },
  };
}
