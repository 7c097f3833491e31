// The page's controls beside the game's keyboard: keys go to the page's
// buttons while one of them has the keyboard's focus (Tab reaches each,
// Esc gives the keys back to the game), and on a touch screen on-screen
// controls press the game's own keys: a pad for walking and turning, Fire,
// Enter and Pause.

// The keys of the game that the controls press, as the keyboard's events name them.
const keys = {
  up: {code: "ArrowUp", key: "ArrowUp"},
  down: {code: "ArrowDown", key: "ArrowDown"},
  left: {code: "ArrowLeft", key: "ArrowLeft"},
  right: {code: "ArrowRight", key: "ArrowRight"},
  fire: {code: "Space", key: " "},
  enter: {code: "Enter", key: "Enter"},
};

// The pad: the part of its radius from the centre at which a direction holds.
const padDeadZone = 0.3;

function sendKey(name, down) {
  window.dispatchEvent(new KeyboardEvent(down ? "keydown" : "keyup", {...keys[name], bubbles: true, cancelable: true}));
}

// Whether a key belongs to the page rather than to the game: a control has
// the keyboard's focus, or a dialog is open.
function pageHasKeys() {
  if (document.querySelector("dialog[open]")) return true;
  const focused = document.activeElement;
  if (!focused || focused === document.body || focused.id === "screen") return false;
  return focused.matches(":focus-visible");
}

// Registered before the game's own listeners, so it sees every key first.
export function routeKeys() {
  window.addEventListener("keydown", (e) => {
    if (!e.isTrusted || !pageHasKeys()) return;
    e.stopImmediatePropagation();
    if (e.key === "Escape" && !document.querySelector("dialog[open]")) document.activeElement.blur();
  }, true);
  // A key let go reaches the game too, so nothing stays held in it; but the
  // Space and Enter that press a focused button are the button's.
  window.addEventListener("keyup", (e) => {
    if (e.isTrusted && pageHasKeys() && (e.code === "Space" || e.key === "Enter")) e.stopImmediatePropagation();
  }, true);
  // A button clicked with the mouse gives the keys back to the game at once.
  document.addEventListener("click", (e) => {
    const button = e.target.closest && e.target.closest("#bar button, #bar input");
    if (button && e.detail > 0) button.blur();
  });
}

export function touchScreen() {
  return navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
}

// A control held by one pointer at a time: fn(true) as it is pressed, fn(false) as it is let go.
function holdable(element, fn) {
  let pointer = null;
  const release = (e) => {
    if (e.pointerId !== pointer) return;
    pointer = null;
    element.classList.remove("held");
    fn(false);
  };
  element.addEventListener("pointerdown", (e) => {
    e.preventDefault();   // no focus, no emulated mouse, no text selection
    if (pointer !== null) return;
    pointer = e.pointerId;
    element.setPointerCapture(e.pointerId);
    element.classList.add("held");
    fn(true, e);
  });
  element.addEventListener("pointerup", release);
  element.addEventListener("pointercancel", release);
  element.addEventListener("lostpointercapture", release);
  // Pressed from the keyboard (Enter or Space on the focused button): pressed and let go at once.
  element.addEventListener("click", (e) => {
    if (e.detail !== 0) return;
    fn(true, e);
    fn(false, e);
  });
  return (e) => e.pointerId === pointer;
}

// The pad holds the arrows of the directions a finger points to from its
// centre: up or down walks, left or right turns, both at once in between.
function padControl(pad) {
  const held = {up: false, down: false, left: false, right: false};
  const set = (name, on) => {
    if (held[name] !== on) {
      held[name] = on;
      sendKey(name, on);
    }
  };
  const aim = (e) => {
    const r = pad.getBoundingClientRect();
    const dx = (e.clientX - (r.left + r.width / 2)) / (r.width / 2);
    const dy = (e.clientY - (r.top + r.height / 2)) / (r.height / 2);
    set("up", dy < -padDeadZone);
    set("down", dy > padDeadZone);
    set("left", dx < -padDeadZone);
    set("right", dx > padDeadZone);
  };
  const ours = holdable(pad, (down, e) => {
    if (down) aim(e);
    else for (const name of Object.keys(held)) set(name, false);
  });
  pad.addEventListener("pointermove", (e) => { if (ours(e)) aim(e); });
}

// Shows the on-screen controls on a touch screen (or after the first
// touch); onPause() is the pause button's.
export function touchControls(onShown, onPause) {
  const panel = document.getElementById("touch");
  const show = () => {
    if (!panel.hidden) return;
    panel.hidden = false;
    onShown();
  };
  if (touchScreen()) show();
  window.addEventListener("pointerdown", (e) => { if (e.pointerType === "touch") show(); }, true);
  padControl(document.getElementById("pad"));
  holdable(document.getElementById("touch-fire"), (down) => sendKey("fire", down));
  holdable(document.getElementById("touch-enter"), (down) => sendKey("enter", down));
  holdable(document.getElementById("touch-pause"), (down) => { if (down) onPause(); });
  return {
    shown: () => !panel.hidden,
    height: () => (panel.hidden ? 0 : panel.offsetHeight),
  };
}
