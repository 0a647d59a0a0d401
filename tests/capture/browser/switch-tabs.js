// Drives a headless Chromium that runs the extension: two tabs on two hosts, brought to
// the front in turn. Prints "front <url>" after each switch and waits for a line on its
// input before the next one.
//   node switch-tabs.js PLAYWRIGHT_CORE CHROMIUM EXTENSION PROFILE URL_A URL_B
"use strict";

const [, , playwrightCore, executable, extension, profile, urlA, urlB] = process.argv;
const { chromium } = require(playwrightCore);
const readline = require("readline");

(async () => {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    args: ["--no-sandbox", "--headless=new", "--password-store=basic", `--load-extension=${extension}`, `--disable-extensions-except=${extension}`],
  });
  const lines = readline.createInterface({ input: process.stdin });
  // A closed input ends the run early, as the test asks when it gives up.
  let closed = false;
  lines.once("close", () => {
    closed = true;
  });
  const next = () =>
    new Promise((resolve) => {
      if (closed) return resolve(false);
      lines.once("line", () => resolve(true));
      lines.once("close", () => resolve(false));
    });
  const a = context.pages()[0] || (await context.newPage());
  await a.goto(urlA);
  const b = await context.newPage();
  await b.goto(urlB);
  for (const page of [a, b, a]) {
    await page.bringToFront();
    console.log("front " + page.url());
    if (!(await next())) break;
  }
  await context.close();
  process.exit(0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
