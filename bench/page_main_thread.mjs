// The page's main thread a shown frame, 1760 stars in a 1440x1080 box, in
// headless chromium: look=crt and sharp, drawn by the drawing worker and
// by the page itself (the way of a browser whose workers cannot draw, the
// canvas's hand-over taken away). The four in turns, `runs` rounds; each
// figure is the browser's own count of its main thread's busy time
// (Performance.getMetrics TaskDuration) over five blocks of 25 frames, the
// median block; reported: the median of the rounds.
// Usage: node bench/page_main_thread.mjs build/web [runs]
// (pin it, e.g. taskset -c 14 node bench/page_main_thread.mjs build/web)
import { launchBrowser, mainThreadMsAFrame, pageInBox } from '../tests/web/devtools.mjs';
import { serve } from '../scripts/web-serve.mjs';

const [pageFolder, runsText = '5'] = process.argv.slice(2);
if (!pageFolder) {
  console.error('usage: page_main_thread.mjs PAGE_FOLDER [RUNS]');
  process.exit(2);
}
const runs = Number(runsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(pageFolder);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await launchBrowser({ width: 1440, height: 1080 });

async function mainThreadMs(drawing, look) {
  const p = await pageInBox(browser, drawing);
  await p.goto(`${base}?keys=1760%5Cr&frames=400${look === 'crt' ? '&look=crt' : ''}`);
  const ms = await mainThreadMsAFrame(p);
  if (await p.evaluate('starfield.drawing') !== drawing) throw new Error(`not drawn by the ${drawing}`);
  await p.send('Page.close').catch(() => {});
  return ms;
}

const ways = [['worker', 'crt'], ['worker', 'sharp'], ['page', 'crt'], ['page', 'sharp']];
const figures = new Map(ways.map((w) => [w.join(' '), []]));
try {
  for (let r = 0; r < runs; ++r)
    for (const [drawing, look] of ways) figures.get(`${drawing} ${look}`).push(await mainThreadMs(drawing, look));
} finally {
  await browser.close();
  server.close();
}
const m = Object.fromEntries([...figures].map(([k, v]) => [k, median(v)]));
for (const [k, v] of figures)
  console.log(`main thread a shown frame, drawn by the ${k.replace(' ', ', look=')}: ${m[k].toFixed(2)} ms ` +
              `(median of ${v.length}: ${v.map((x) => x.toFixed(2)).join(' ')})`);
console.log(`the worker against the page itself: look=crt ${(m['worker crt'] / m['page crt']).toFixed(2)}x, ` +
            `sharp ${(m['worker sharp'] / m['page sharp']).toFixed(2)}x`);
