// The fair-play check: skeleton-bot's games, seed after seed, played by the
// level tools' workers on the compiled level, with skeleton-bot's own lines
// and summary, and where on the plan the player lost life.
import {createToolsWorker, crewSize} from "./tools.js";

export const heatCell = 16;   // level units a side of the heat map's squares

// The bot's summary line read back into its figures.
function summaryFigures(line) {
  const m = /^bot: (\d+)\/(\d+) won .* median life left (-?\d+); median turns (\d+)$/.exec(line);
  return m ? {wins: Number(m[1]), games: Number(m[2]), medianLife: Number(m[3]), medianTurns: Number(m[4])} : null;
}

export function heatOf(runs) {
  const cells = new Map();
  let most = 0;
  for (const run of runs) {
    for (const [x, y, amount] of run.lifeLost || []) {
      const key = `${Math.floor(x / heatCell)},${Math.floor(y / heatCell)}`;
      const sum = (cells.get(key) || 0) + amount;
      cells.set(key, sum);
      most = Math.max(most, sum);
    }
  }
  return {cellSize: heatCell, cells, most};
}

// Plays seeds 1..games of the level (files: {name: bytes}, all six the game
// reads; level: a key that names this version of it). onProgress(done,
// games) after every game. Returns {done: Promise<report>, cancel()}.
export function checkFairPlay({files, level, games = 10, maxTurns = 30000, onProgress = () => {}}) {
  const crew = Array.from({length: crewSize(games)}, () => createToolsWorker());
  const runs = new Array(games).fill(null);
  let nextSeed = 1, finished = 0, cancelled = false;

  async function member(worker) {
    while (!cancelled && nextSeed <= games) {
      const seed = nextSeed++;
      const answer = await worker.ask("play", {level, files, seed, maxTurns});
      if (answer.stopped) {
        const code = answer.stopped.code === null ? "" : ` (exit code ${answer.stopped.code})`;
        throw new Error(`the game stopped on seed ${seed}${code}: ${answer.stopped.said}`);
      }
      runs[seed - 1] = {seed, ...answer.run};
      onProgress(++finished, games);
    }
  }

  const done = (async () => {
    try {
      await Promise.all(crew.map(member));
      const outcomes = runs.map((r) => `${r.won ? 1 : 0} ${r.life} ${r.turns}`).join("\n");
      const {line} = await crew[0].ask("summary", {outcomes});
      const figures = summaryFigures(line);
      const worstExposure = Math.max(...runs.map((r) => r.worstExposure));
      return {runs, lines: [...runs.map((r) => r.line), line], summary: line, ...figures, worstExposure,
              heat: heatOf(runs)};
    } finally {
      for (const worker of crew) worker.stop();
    }
  })();

  return {
    done,
    cancel() {
      cancelled = true;
      for (const worker of crew) worker.stop();
    },
  };
}

// Turns as the game's clock, 60 a second: "M:SS".
export function gameClock(turns) {
  const seconds = Math.floor(turns / 60);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}
