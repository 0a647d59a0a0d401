// Reports, for every browser window, the active tab's scheme, host and title to Pallamo
// through its native-messaging host. Never the path, query or page content, and nothing
// of private windows. Runs as the Chromium service worker and as the Firefox background
// script.
"use strict";

const api = typeof browser !== "undefined" ? browser : chrome;
const HOST = "com.rostelm.pallamo";
const HEARTBEAT_MINUTES = 0.5;

let port = null;
let pending = false;

function connect() {
  if (port) return port;
  try {
    port = api.runtime.connectNative(HOST);
    port.onDisconnect.addListener(() => {
      port = null;
    });
    // The host reached Pallamo (it started after the browser): report every window at once.
    // A refusal says why this host is not heard (another installation's host, say).
    port.onMessage.addListener((message) => {
      if (message && message.type === "connected") report();
      else if (message && message.type === "refused") console.warn("Pallamo refused the host:", message.reason);
    });
  } catch (error) {
    port = null;
  }
  return port;
}

function activeTabOf(win) {
  if (win.incognito || !Array.isArray(win.tabs)) return null;
  const tab = win.tabs.find((t) => t.active);
  if (!tab || tab.incognito || typeof tab.url !== "string") return null;
  let url;
  try {
    url = new URL(tab.url);
  } catch (error) {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (!url.hostname) return null;
  return {
    scheme: url.protocol.slice(0, -1),
    host: url.hostname,
    title: typeof tab.title === "string" ? tab.title.slice(0, 2048) : "",
    focused: Boolean(win.focused),
  };
}

async function report() {
  pending = false;
  let windows;
  try {
    windows = await api.windows.getAll({ populate: true, windowTypes: ["normal"] });
  } catch (error) {
    return;
  }
  const tabs = windows.map(activeTabOf).filter((t) => t !== null);
  const p = connect();
  if (!p) return;
  try {
    p.postMessage({ type: "tabs", tabs });
  } catch (error) {
    port = null;
  }
}

// Several events often arrive together; one report covers them.
function schedule() {
  if (pending) return;
  pending = true;
  setTimeout(report, 100);
}

api.tabs.onActivated.addListener(schedule);
api.tabs.onUpdated.addListener((tabId, change) => {
  if (change.url !== undefined || change.title !== undefined || change.status === "complete") schedule();
});
api.tabs.onRemoved.addListener(schedule);
api.windows.onFocusChanged.addListener(schedule);
api.windows.onRemoved.addListener(schedule);
api.alarms.create("pallamo-heartbeat", { periodInMinutes: HEARTBEAT_MINUTES });
api.alarms.onAlarm.addListener(schedule);
if (api.runtime.onStartup) api.runtime.onStartup.addListener(schedule);
if (api.runtime.onInstalled) api.runtime.onInstalled.addListener(schedule);
schedule();
