// Lighthouse on the built page: serves build-web/ compressed (as a host should,
// see the README), opens it in headless Chromium as a phone would (Lighthouse's
// own mobile screen and throttling) and prints the performance, accessibility,
// best-practices and installability results; the full report goes to a file.
//
//   node tools/web/lighthouse.mjs [--out build-web] [--report build-web/lighthouse.html]
//
// Exits non-zero when Lighthouse could not run, not on a low score: the scores
// are figures to follow, not a gate.
import lighthouse from "lighthouse";
import { chromium } from "playwright-core";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromiumArgs, findChromium, serve } from "./serve.mjs";

const argv = process.argv.slice(2);
function option(name, fallback) {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
}
const outDir = resolve(option("--out", "build-web"));
const reportPath = resolve(option("--report", join(outDir, "lighthouse.html")));

// A free port for Chromium's DevTools endpoint, which Lighthouse connects to.
const freePort = () =>
  new Promise((done) => {
    const s = createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });

async function main() {
  if (!existsSync(join(outDir, "index.html"))) throw new Error(`${outDir} has no page: run tools/web/build.sh first`);
  const server = await serve(outDir, {}, { gzip: true });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), "snackbox-lighthouse-"));
  const isRoot = process.getuid && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot,
    args: [...chromiumArgs, `--remote-debugging-port=${port}`],
  });
  try {
    const result = await lighthouse(url, {
      port,
      output: ["html", "json"],
      logLevel: "error",
      onlyCategories: ["performance", "accessibility", "best-practices"],
      // The game downloads several megabytes and compiles them: give it time.
      maxWaitForLoad: 120000,
    });
    if (!result) throw new Error("Lighthouse returned nothing");
    writeFileSync(reportPath, result.report[0]);
    writeFileSync(reportPath.replace(/\.html$/, "") + ".json", result.report[1]);
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    for (const [id, c] of Object.entries(lhr.categories))
      console.log(`${c.title.padEnd(16)} ${c.score === null ? "n/a" : Math.round(c.score * 100)}`);
    const m = (id) => lhr.audits[id] && lhr.audits[id].displayValue;
    console.log(`first contentful paint ${m("first-contentful-paint")}, largest contentful paint ` +
                `${m("largest-contentful-paint")}, total blocking time ${m("total-blocking-time")}, ` +
                `transferred ${m("total-byte-weight")}`);
    // Audits that failed, for whoever wants to raise a score.
    for (const cat of ["accessibility", "best-practices"]) {
      const failed = lhr.categories[cat].auditRefs
        .filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null && lhr.audits[r.id].score < 1)
        .map((r) => r.id);
      if (failed.length) console.log(`${cat}: not passed: ${failed.join(", ")}`);
    }
    console.log(`report: ${reportPath}`);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
