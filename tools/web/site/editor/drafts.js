// Drafts in the browser's storage: every level worked on, by its name, kept
// across reloads, and which one was open last. The store is read as it
// comes: what is not a draft in it (another page's junk, an older format)
// is neither listed nor opened, and any name is a key of its own, even one
// like "__proto__".

const draftsKey = "skeleton-editor-drafts";
const currentKey = "skeleton-editor-current";

// Every entry of the store by name, in an object without a prototype.
function readAll() {
  const all = Object.create(null);
  try {
    const kept = JSON.parse(localStorage.getItem(draftsKey) || "{}");
    if (kept && typeof kept === "object" && !Array.isArray(kept)) Object.assign(all, kept);
  } catch (e) {
    // Not ours to read: an empty store.
  }
  return all;
}

function isDraft(entry) {
  return entry !== null && typeof entry === "object" && typeof entry.plan === "string" &&
         typeof entry.robots === "string";
}

// [{name, saved}] newest first.
export function listDrafts() {
  return Object.entries(readAll()).filter(([, d]) => isDraft(d))
    .map(([name, d]) => ({name, saved: Number(d.saved) || 0})).sort((a, b) => b.saved - a.saved);
}

export function readDraft(name) {
  const draft = readAll()[name];
  return isDraft(draft) ? {name, plan: draft.plan, robots: draft.robots} : null;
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
