// A source text beside the drawing: a textarea with line numbers, the line
// a compiler's message names marked, and the message under it.

const lineHeight = 17;   // as editor.css sets the code's lines
const padding = 4;

export function createSourcePane(textarea, message, onEdit) {
  const code = textarea.parentElement;
  const gutter = code.querySelector(".gutter");
  const band = code.querySelector(".band");
  let markedLine = 0;
  let lines = 0;

  function numberLines() {
    const count = textarea.value.split("\n").length;
    if (count === lines) return;
    lines = count;
    gutter.textContent = Array.from({length: count}, (_, i) => i + 1).join("\n");
  }

  function placeBand() {
    gutter.scrollTop = textarea.scrollTop;
    band.hidden = markedLine === 0;
    band.style.top = `${padding + (markedLine - 1) * lineHeight - textarea.scrollTop}px`;
  }

  textarea.addEventListener("scroll", placeBand);
  textarea.addEventListener("input", () => {
    numberLines();
    onEdit(textarea.value);
  });

  // The line in view and its text selected.
  function showLine(line) {
    const starts = [0];
    const text = textarea.value;
    for (let i = 0; i < text.length; ++i) if (text[i] === "\n") starts.push(i + 1);
    const from = starts[Math.max(0, line - 1)] ?? text.length;
    const to = line < starts.length ? starts[line] - 1 : text.length;
    textarea.focus();
    textarea.setSelectionRange(from, to);
    textarea.scrollTop = Math.max(0, (line - 3) * lineHeight);
    placeBand();
  }

  message.addEventListener("click", () => {
    if (markedLine > 0) showLine(markedLine);
  });

  return {
    // The text shown anew (after the drawing changed it); the view stays where it was.
    setText(text) {
      if (textarea.value === text) return;
      const top = textarea.scrollTop;
      const focused = document.activeElement === textarea;
      const [from, to] = [textarea.selectionStart, textarea.selectionEnd];
      textarea.value = text;
      if (focused) textarea.setSelectionRange(Math.min(from, text.length), Math.min(to, text.length));
      textarea.scrollTop = top;
      numberLines();
      placeBand();
    },
    // A refusal at its line, a note (kind "note"), or nothing (text null).
    mark(text, line = 0, kind = "error") {
      markedLine = text && kind === "error" ? line : 0;
      message.hidden = !text;
      message.textContent = text || "";
      message.classList.toggle("note", kind === "note");
      message.title = markedLine ? "Show the line" : "";
      placeBand();
    },
    showLine,
    markedLine: () => markedLine,
  };
}
