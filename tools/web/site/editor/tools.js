// The editor's side of the level tools' workers (toolsworker.js): one
// worker compiles the level on every change, and the fair-play check plays
// its games in a crew of workers, as many as the machine has cores to spare.

const workerScript = new URL("./toolsworker.js", import.meta.url);

export function createToolsWorker() {
  const worker = new Worker(workerScript);
  const waiting = new Map();
  let next = 1;
  let broken = null;
  worker.onmessage = (event) => {
    const {id, error, ...answer} = event.data;
    const pending = waiting.get(id);
    if (!pending) return;
    waiting.delete(id);
    if (error) pending.reject(new Error(error));
    else pending.resolve(answer);
  };
  worker.onerror = (event) => {
    broken = new Error(`the level tools could not start: ${event.message || "the worker failed"}`);
    for (const pending of waiting.values()) pending.reject(broken);
    waiting.clear();
  };
  return {
    ask(kind, data = {}) {
      if (broken) return Promise.reject(broken);
      const id = next++;
      return new Promise((resolve, reject) => {
        waiting.set(id, {resolve, reject});
        worker.postMessage({id, kind, ...data});
      });
    },
    stop() {
      worker.terminate();
      broken = new Error("stopped");
      for (const pending of waiting.values()) pending.reject(broken);
      waiting.clear();
    },
  };
}

let compiler = null;

// Both sources compiled: {plan, robots, ms}, each of the two {ok, text (the
// file, or the message), line, figures, ms}; ms counts the whole way there and back.
export async function compileLevel(plan, robots) {
  if (!compiler) compiler = createToolsWorker();
  const started = performance.now();
  const answer = await compiler.ask("compile", {plan, robots});
  return {...answer, ms: performance.now() - started};
}

// How many games run at once.
export function crewSize(games) {
  const cores = navigator.hardwareConcurrency || 2;
  return Math.max(1, Math.min(games, cores > 2 ? cores - 1 : cores));
}
