// Drafts in the browser's storage: every level worked on, by its name, kept
// across reloads, and which one was open last.

const draftsKey = "skeleton-editor-drafts";
const currentKey = "skeleton-editor-current";

function readAll() {
  try {
    const all = JSON.parse(localStorage.getItem(draftsKey) || "{}");
    return all && typeof all === "object" ? all : {};
  } catch (e) {
    return {};
  }
}

// [{name, saved}] newest first.
export function listDrafts() {
  return Object.entries(readAll()).map(([name, d]) => ({name, saved: d.saved || 0})).sort((a, b) => b.saved - a.saved);
}

export function readDraft(name) {
  const draft = readAll()[name];
  return draft && typeof draft.plan === "string" && typeof draft.robots === "string"
    ? {name, plan: draft.plan, robots: draft.robots} : null;
}

// The level kept as its name's draft; false when the storage refuses it (full, or off).
export function keepDraft(level) {
  const all = readAll();
  all[level.name] = {plan: level.plan, robots: level.robots, saved: Date.now()};
  try {
    localStorage.setItem(draftsKey, JSON.stringify(all));
    localStorage.setItem(currentKey, level.name);
    return true;
  } catch (e) {
    return false;
  }
}

export function dropDraft(name) {
  const all = readAll();
  delete all[name];
  try {
    localStorage.setItem(draftsKey, JSON.stringify(all));
  } catch (e) {
    // Nothing kept, nothing lost.
  }
}

export function currentDraft() {
  try {
    const name = localStorage.getItem(currentKey);
    return name ? readDraft(name) : null;
  } catch (e) {
    return null;
  }
}
