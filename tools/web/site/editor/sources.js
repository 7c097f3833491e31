// The level's two source texts, level.plan and robots.txt, read the way
// skeleton-bspc and skeleton-rings read them (lines, '#' comments, words,
// a keyword line and then x y points), into shapes the drawing shows; and
// every change the drawing makes, written back into the text so that the
// rest of it (comments, layout, other lines) stays as it was.
//
// A shape: {kind, line, options, points: [{x, y, line, start, end}], lastLine}
// kind is "room", "pillar", "wall left", "wall right" or "robot" (or the
// keyword as written, when the compilers will refuse it); line numbers
// count from 1; start and end are the point's "x y" columns on its line.

export const planKinds = ["room", "pillar", "wall left", "wall right"];
export const closedKinds = new Set(["room", "pillar", "robot"]);

const blank = /[ \t\n\r\v\f]/;
const integer = /^[+-]?[0-9]+$/;

// The words of a line before its comment, with where each starts.
function wordsOf(line) {
  const hash = line.indexOf("#");
  const code = hash < 0 ? line : line.slice(0, hash);
  const words = [];
  let at = 0;
  while (at < code.length) {
    while (at < code.length && blank.test(code[at])) ++at;
    const start = at;
    while (at < code.length && !blank.test(code[at])) ++at;
    if (at > start) words.push({text: code.slice(start, at), start, end: at});
  }
  return words;
}

function startsWithLetter(word) {
  return /^[A-Za-z]/.test(word);
}

// The shapes of a source text. A keyword line's words are its kind (one
// word, or "wall" and its facing) and name=value options.
export function readShapes(text) {
  const lines = text.split("\n");
  const shapes = [];
  let current = null;
  lines.forEach((line, i) => {
    const words = wordsOf(line);
    if (words.length === 0) return;
    if (startsWithLetter(words[0].text)) {
      let kind = words[0].text;
      let rest = words.slice(1);
      if (kind === "wall" && rest.length && (rest[0].text === "left" || rest[0].text === "right")) {
        kind = `wall ${rest[0].text}`;
        rest = rest.slice(1);
      }
      const options = {};
      for (const w of rest) {
        const eq = w.text.indexOf("=");
        if (eq > 0) options[w.text.slice(0, eq)] = w.text.slice(eq + 1);
      }
      current = {kind, line: i + 1, options, points: [], lastLine: i + 1};
      shapes.push(current);
      return;
    }
    if (!current) return;
    for (let k = 0; k + 1 < words.length; k += 2) {
      const [x, y] = [words[k], words[k + 1]];
      if (!integer.test(x.text) || !integer.test(y.text)) continue;
      current.points.push({x: Number(x.text), y: Number(y.text), line: i + 1, start: x.start, end: y.end});
      current.lastLine = i + 1;
    }
  });
  return shapes;
}

// --- Changes, each giving the new text -------------------------------------------

function splitLines(text) {
  return text.split("\n");
}

function pointText(x, y) {
  return `${Math.round(x)} ${Math.round(y)}`;
}

function indentOf(line) {
  return /^[ \t]*/.exec(line)[0];
}

// Points moved: [{point, x, y}], the points as readShapes gave them.
export function movePoints(text, moves) {
  const lines = splitLines(text);
  const byLine = [...moves].sort((a, b) => b.point.line - a.point.line || b.point.start - a.point.start);
  for (const {point, x, y} of byLine) {
    const line = lines[point.line - 1];
    lines[point.line - 1] = line.slice(0, point.start) + pointText(x, y) + line.slice(point.end);
  }
  return lines.join("\n");
}

// A point put into a shape before its point `index` (at the end when index
// is the number of points).
export function insertPoint(text, shape, index, x, y) {
  const lines = splitLines(text);
  const before = index > 0 ? shape.points[index - 1] : null;
  const lastOnLine = before && !shape.points.some((p) => p !== before && p.line === before.line && p.start > before.start);
  if (before && !lastOnLine) {
    const line = lines[before.line - 1];
    lines[before.line - 1] = `${line.slice(0, before.end)}  ${pointText(x, y)}${line.slice(before.end)}`;
  } else {
    const after = before ? before.line : shape.line;
    const indent = before ? indentOf(lines[before.line - 1]) : `${indentOf(lines[shape.line - 1])}  `;
    lines.splice(after, 0, `${indent}${pointText(x, y)}`);
  }
  return lines.join("\n");
}

// A point taken out; a line left with nothing but blanks goes too.
export function deletePoint(text, point) {
  const lines = splitLines(text);
  const line = lines[point.line - 1];
  let start = point.start, end = point.end;
  while (end < line.length && (line[end] === " " || line[end] === "\t")) ++end;
  if (end === line.length || line[end] === "#") {
    while (start > 0 && (line[start - 1] === " " || line[start - 1] === "\t")) --start;
  }
  const left = line.slice(0, start) + line.slice(end);
  if (left.trim() === "") lines.splice(point.line - 1, 1);
  else lines[point.line - 1] = left;
  return lines.join("\n");
}

// A whole shape taken out: its keyword line and its points' lines.
export function deleteShape(text, shape) {
  const lines = splitLines(text);
  lines.splice(shape.line - 1, shape.lastLine - shape.line + 1);
  return lines.join("\n");
}

function keywordLine(kind, options) {
  const words = [kind];
  for (const [name, value] of Object.entries(options)) if (value !== "" && value != null) words.push(`${name}=${value}`);
  return words.join(" ");
}

// A new shape at the end of the text; its first point on the line after its keyword.
export function addShape(text, kind, options, points) {
  let out = text;
  if (out.length && !out.endsWith("\n")) out += "\n";
  const lines = splitLines(out);
  if (lines.length >= 2 && lines[lines.length - 2].trim() !== "") out += "\n";
  out += `${keywordLine(kind, options)}\n`;
  for (const p of points) out += `  ${pointText(p.x, p.y)}\n`;
  return out;
}

// The keyword line written anew with another kind or options; its
// indentation and its comment stay.
export function setKeyword(text, shape, kind, options) {
  const lines = splitLines(text);
  const line = lines[shape.line - 1];
  const hash = line.indexOf("#");
  const code = hash < 0 ? line : line.slice(0, hash);
  const comment = hash < 0 ? "" : line.slice(code.trimEnd().length);
  lines[shape.line - 1] = indentOf(line) + keywordLine(kind, options) + comment;
  return lines.join("\n");
}

// --- Where the compilers' messages point ---------------------------------------

// The line a "NAME:LINE: what" message names, and what it says after.
export function splitMessage(message) {
  const m = /^[^:]*:(\d+): ([\s\S]*)$/.exec(message);
  return m ? {line: Number(m[1]), what: m[2]} : {line: 0, what: message};
}

// What a message's line names: the shapes whose keyword stands there, else
// the points written on it, each with the walls that start at it.
export function shapesAtLine(shapes, line) {
  const whole = shapes.filter((s) => s.line === line);
  if (whole.length) return whole.map((shape) => ({shape, points: null}));
  const out = [];
  for (const shape of shapes) {
    const points = shape.points.map((p, i) => (p.line === line ? i : -1)).filter((i) => i >= 0);
    if (points.length) out.push({shape, points});
  }
  return out;
}
