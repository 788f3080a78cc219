// The three client views in a real browser against the test backend: each opens from a link shaped
// as the app makes it, shows its data, records an answer that the procedure the desktop reads with
// then gives back, and refuses a bad token. Screenshots of each view at a phone and a desk width go
// to the folder in PELLORIN_SCREENSHOT_DIR (the build tree's by default).

import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import { randomUUID } from 'node:crypto';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../web/client/package.json'));
const puppeteer = require('puppeteer-core');

const base = process.env.PELLORIN_BACKEND_URL;
const anon = process.env.PELLORIN_BACKEND_ANON_KEY;
const service = process.env.PELLORIN_BACKEND_SERVICE_KEY;
const shots = process.env.PELLORIN_SCREENSHOT_DIR || path.join(process.cwd(), 'client-view-screenshots');
const chromium = process.env.PELLORIN_CHROMIUM || '/usr/bin/chromium';
assert.ok(base && anon && service, 'the test backend is not running');
mkdirSync(shots, { recursive: true });

// ---- the backend as the contractor's app and the service see it -----------------------------
async function send(method, route, body, token, headers = {}) {
  const r = await fetch(base + route, {
    method, headers: { apikey: anon, Authorization: `Bearer ${token || anon}`,
      ...(body instanceof Uint8Array ? {} : { 'Content-Type': 'application/json' }), ...headers },
    body: body === undefined ? undefined : body instanceof Uint8Array ? body : JSON.stringify(body),
  });
  const text = await r.text();
  let data = null;
  try { data = text ? JSON.parse(text) : null; } catch { data = text; }
  return { status: r.status, data, headers: r.headers };
}
const rpc = (name, args, token) => send('POST', `/rest/v1/rpc/${name}`, args, token);
const insert = async (table, row, token, select = '') => {
  const r = await send('POST', `/rest/v1/${table}${select ? `?select=${select}` : ''}`, row, token, { Prefer: 'return=representation' });
  assert.equal(r.status, 201, `${table}: ${JSON.stringify(r.data)}`);
  return r.data[0];
};

async function contractor(label) {
  const email = `${label}.${randomUUID().slice(0, 8)}@example.com`;
  const r = await send('POST', '/auth/v1/signup', { email, password: 'correct horse battery',
    data: { full_name: 'Ada Admin', business_name: 'Harbour Build' } });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const token = r.data.access_token;
  const members = await send('GET', '/rest/v1/workspace_members?select=workspace_id', undefined, token);
  return { token, workspaceId: members.data[0].workspace_id };
}

async function project(who, name, extra = {}) {
  return (await insert('projects', { workspace_id: who.workspaceId, project_name: name, status: 'Planned',
    site_address: '4 Quay Street, Bristol', ...extra }, who.token, 'id')).id;
}

// ---- the browser ------------------------------------------------------------------------------
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
const failures = [];
let checks = 0;
async function check(name, fn) {
  checks += 1;
  try { await fn(); console.log(`PASS   : ${name}`); } catch (error) { failures.push(name); console.log(`FAIL!  : ${name}\n   ${error.stack}`); }
}

async function openPage(link, width = 1600, height = 1000) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({ width, height });
  await page.goto(link, { waitUntil: 'networkidle0' });
  await page.waitForFunction(() => document.querySelector('main').getAttribute('aria-busy') === 'false', { timeout: 15000 });
  page.problems = problems;
  return page;
}
const textOf = (page) => page.evaluate(() => document.querySelector('main').innerText);

async function screenshots(link, name) {
  for (const [w, hgt] of [[375, 800], [1600, 1000]]) {
    const page = await openPage(link, w, hgt);
    await page.screenshot({ path: path.join(shots, `${name}-${w}x${hgt}.png`), fullPage: false });
    // Every text is legible: at least 4.5:1 against the first opaque ground behind it.
    const illegible = await page.evaluate(() => {
      const rgb = (c) => (c.match(/[\d.]+/g) || []).map(Number);
      const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
        .reduce((t, v, i) => t + v * [0.2126, 0.7152, 0.0722][i], 0);
      const ground = (el) => {
        for (let e = el; e; e = e.parentElement) {
          const c = rgb(getComputedStyle(e).backgroundColor);
          if (c.length === 3 || (c.length === 4 && c[3] === 1)) return c.slice(0, 3);
        }
        return rgb(getComputedStyle(document.body).backgroundColor).slice(0, 3);
      };
      const out = [];
      for (const el of document.querySelectorAll('main *')) {
        const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
        if (!own || !el.getClientRects().length || getComputedStyle(el).visibility === 'hidden') continue;
        const [a, b] = [lum(rgb(getComputedStyle(el).color)), lum(ground(el))];
        const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        if (ratio < 4.5) out.push(`${el.textContent.trim().slice(0, 40)} (${ratio.toFixed(2)})`);
      }
      return out;
    });
    assert.deepEqual(illegible, [], `${name} at ${w}: text below 4.5:1`);
    // Every control has a label a screen reader reads out, and the view sits in the main landmark.
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('main input:not([type=file]), main select, main textarea, main button, main a')]
      .filter((c) => !(c.labels && c.labels.length) && !c.getAttribute('aria-label') && !c.textContent.trim())
      .map((c) => c.outerHTML.slice(0, 80)));
    assert.deepEqual(unlabelled, [], `${name}: controls without a label`);
    // Nothing may be wider than the window: the page is usable without sideways scrolling.
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${name} at ${w}: ${overflow}px wider than the window`);
    await page.close();
  }
}

// The link's address on the site, as the app builds it with the web-app base.
const site = base.replace(/\/$/, '');

// ---- commercial review ------------------------------------------------------------------------
await check('commercial review: shows the statement, takes an answer, refuses a bad token', async () => {
  const who = await contractor('cr');
  const id = await project(who, 'Harbour Lofts', { contract_value: 250000 });
  const document = {
    vat_rate: '20',
    financial_statements: [{ id: 'a', name: 'Main works', authorised_value: 250000 }, { id: 'b', name: 'Roof', authorised_value: 40000 }],
    provisional_sums: [{ id: 7, financial_statement_id: 'b', item: 'PS1', description: 'Drainage allowance', omit: '5000', add: '6200' },
      { id: 8, financial_statement_id: 'b', item: 'PS2', description: 'Unpriced allowance' }],
    variations: [
      { id: 1, financial_statement_id: 'a', item: 'V1', description: 'Kitchen' },
      { id: 2, financial_statement_id: 'b', item: 'V2', description: 'Roof lights', add: '1200', quantity: '2', rate: '600',
        requested_by: 'Cleo Client', requested_date: '02/12/2026', client_status: 'agreed',
        breakdown_issued_at: '2026-12-02T10:00:00Z', breakdown_notes: 'Supplier quote attached.',
        breakdown_items: [{ category: 'Materials', description: 'Roof light units', quantity: '2', unit: 'nr', rate: '600' }],
        breakdown_attachments: [{ file_name: 'quote.pdf', content_type: 'application/pdf', storage_path: 'missing/quote.pdf' }],
        communication_journal: [{ role: 'contractor', status: 'Contractor comment', comment: 'Priced from the supplier quote.',
          responder: 'Contractor', created_at: '2026-12-03T09:00:00Z' }] }],
  };
  await insert('commercial_statements', { project_id: id, statement_json: document }, who.token);
  const token = (await rpc('commercial_review_token', { p_project_id: id }, who.token)).data;
  assert.ok(token && token.length >= 32);
  const link = `${site}/client-commercial-review/${id}?token=${token}&financialStatement=b`;

  const page = await openPage(link);
  const text = await textOf(page);
  for (const shown of ['Client Review Financial Statement', 'Harbour Lofts', '4 Quay Street, Bristol', 'Contract sum net',
    'GBP 40,000.00', 'Allowances register', 'Drainage allowance', 'Change control register', 'Roof lights',
    'Requested by Cleo Client | on 02/12/2026', 'Response history', 'Priced from the supplier quote.',
    'Contractor cost breakdown', 'Roof light units', 'Breakdown total: GBP 1,200.00', 'Supplier quote attached.', 'PDF: quote.pdf']) {
    assert.ok(text.includes(shown), `missing "${shown}"`);
  }
  assert.ok(!text.includes('Kitchen'), 'a line of another statement is shown');
  assert.ok(!text.includes('Unpriced allowance'), 'an allowance without figures is shown');
  assert.equal(await page.$('button.download'), null, '"Download PDF" without a stored PDF');
  // A stored "agreed" starts as Approved; the client disputes the roof lights instead.
  const selects = await page.$$('select[name=client-response]');
  assert.equal(await selects[1].evaluate((s) => s.value), 'Approved');
  await selects[1].select('Disputed');
  const comments = await page.$$('textarea[name=client-comment]');
  await comments[1].type('Two roof lights were in the tender.');
  await page.type('input[name=name]', 'Cleo Client');
  await page.type('input[name=signature]', 'C. Client');
  await page.click('button.submit');
  await page.waitForFunction(() => document.querySelector('main').innerText.includes('Review submitted'), { timeout: 15000 });
  assert.deepEqual(page.problems, []);
  await page.close();

  // What the contractor's statement screen reads back through the token procedure.
  const back = (await rpc('commercial_statement_for_review', { p_project_id: id, p_token: token })).data.statement_json;
  const roof = back.variations.find((l) => l.id === 2);
  assert.equal(roof.client_status, 'Disputed');
  assert.equal(roof.status, 'Disputed');
  assert.equal(roof.client_comment, 'Two roof lights were in the tender.');
  assert.equal(roof.client_responder, 'Cleo Client');
  assert.equal(roof.communication_journal.at(-1).signature, 'C. Client');
  assert.equal(back.variations.find((l) => l.id === 1).client_status ?? null, null, "another statement's line changed");

  await screenshots(link, 'commercial-review');
  for (const bad of [`${site}/client-commercial-review/${id}?token=${'0'.repeat(48)}`, `${site}/?clientReview=${id}&token=%20`]) {
    const refused = await openPage(bad);
    const t = await textOf(refused);
    assert.ok(t.includes('Secure review link required'), t);
    assert.ok(!t.includes('Roof lights'));
    await refused.close();
  }
  await screenshots(`${site}/client-commercial-review/${id}?token=${'0'.repeat(48)}`, 'commercial-review-refused');
});

// The contractor's app shared a statement link and stored its PDF (the CTest fixture
// web_client_desktop_share); the client downloads that PDF from the page under the desktop's name.
await check('commercial review: downloads the statement PDF the desktop stored with its link', async () => {
  const file = process.env.PELLORIN_WEB_SHARE_FILE;
  assert.ok(file, 'PELLORIN_WEB_SHARE_FILE is not set: the desktop share fixture did not run');
  const shared = JSON.parse(readFileSync(file, 'utf8'));
  const page = await openPage(shared.link);
  const folder = mkdtempSync(path.join(os.tmpdir(), 'pellorin-statement-pdf-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  const button = await page.$('button.download');
  assert.ok(button, 'no "Download PDF" on the page');
  assert.ok((await button.evaluate((b) => b.textContent)).includes('Download PDF'));
  await button.click();
  const deadline = Date.now() + 15000;
  let files = [];
  while (Date.now() < deadline) {
    files = readdirSync(folder);
    if (files.length && !files.some((f) => f.endsWith('.crdownload'))) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(files, [shared.fileName]);
  const saved = path.join(folder, shared.fileName);
  assert.equal(readFileSync(saved).subarray(0, 5).toString('latin1'), '%PDF-');
  const text = execFileSync('pdftotext', [saved, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
  for (const shown of ['Commercial Financial Statement', shared.projectName, `Financial statement: ${shared.statement}`, shared.line]) {
    assert.ok(text.includes(shown), `the PDF lacks "${shown}"`);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
  await screenshots(shared.link, 'commercial-review-with-pdf');
});

// ---- action review ----------------------------------------------------------------------------
await check('action review: an RFI schedule takes responses, a snag list is signed off, a trade link takes its update, a bad token is refused', async () => {
  const who = await contractor('ar');
  const id = await project(who, 'Quay House');
  const record = (extra) => insert('project_action_items', { id: `web-${randomUUID()}`, project_id: id, workspace_id: who.workspaceId, ...extra }, who.token);
  const rfi = await record({ category: 'RFI', title: 'Which balustrade finish?', reference: 'RFI-001', details: 'Brushed or polished steel.',
    owner_name: 'Architect', due_at: '2026-01-10', priority: 'high' });
  await record({ category: 'RFI', title: 'Closed question', reference: 'RFI-002', status: 'Closed' });
  const snag = await record({ category: 'Snag', tags: ['snag-list'], title: 'Kitchen area: chipped tile', reference: 'SN-3', details: 'Replace the chipped tile.',
    owner_name: 'Tiling', client_journal: [{ type: 'snag-meta', list_title: 'Level 1', list_date: '2026-12-01' }] });
  const tokenFor = async (type) => (await rpc('ensure_project_action_review_token', { p_project_id: id, p_review_type: type }, who.token)).data;
  const token = await tokenFor('rfi');
  const link = `${site}/?clientActionsReview=${id}&token=${token}&type=rfi`;

  const page = await openPage(link);
  const text = await textOf(page);
  for (const shown of ['RFI Schedule', 'Quay House', 'Which balustrade finish?', 'RFI-001', 'Brushed or polished steel.', 'Open', 'Overdue', 'Due next 7 days', 'RFIs', 'RAG: Red']) {
    assert.ok(text.includes(shown), `missing "${shown}"`);
  }
  assert.ok(!text.includes('Closed question'), 'a closed RFI is shown');
  // From the keyboard: past the skip link, the first stops are the respondent's two inputs.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.name), 'organisation');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.name), 'signatory');
  await page.click('button.submit');
  await page.waitForFunction(() => document.getElementById('toast').textContent.includes('Please add the client organisation'));
  await page.type('input[name=organisation]', 'Harbour Estates');
  await page.type('input[name=signatory]', 'Cleo Client');
  await page.select('.record-card select', 'Approved');
  await page.type('.record-card textarea', 'Brushed steel, please.');
  await page.click('button.submit');
  await page.waitForFunction(() => document.querySelector('button.submit').textContent === 'Submitted', { timeout: 15000 });
  assert.deepEqual(page.problems, []);
  await page.close();
  const back = (await send('POST', '/functions/v1/action-review-payload', { projectId: id, token })).data;
  const answered = back.actions.find((a) => a.id === rfi.id);
  assert.equal(answered.client_status, 'Approved');
  assert.equal(answered.client_comment, 'Brushed steel, please.');
  await screenshots(link, 'action-review-rfi');

  const snagToken = await tokenFor('snag');
  const snagLink = `${site}/client-snag-list/${id}?token=${snagToken}&snagList=level-1-2026-12-01`;
  const snags = await openPage(snagLink);
  const snagText = await textOf(snags);
  for (const shown of ['Snag List Client Sign-off', 'Kitchen area: chipped tile', 'Replace the chipped tile.', 'No original snag photo attached.', 'Decision', '1 snag | 0 ready | 0 signed off']) {
    assert.ok(snagText.includes(shown), `missing "${shown}"`);
  }
  // The client signs the snag off; the desktop reads the decision and the signature back.
  await snags.type('input[name=organisation]', 'Harbour Estates');
  await snags.type('input[name=signatory]', 'Cleo Client');
  await snags.select('.record-card select', 'Signed off');
  await snags.type('.record-card textarea', 'Looks good.');
  await snags.click('button.submit');
  await snags.waitForFunction(() => document.querySelector('button.submit').textContent === 'Submitted', { timeout: 15000 });
  assert.deepEqual(snags.problems, []);
  await snags.close();
  const signedSnag = (await send('POST', '/functions/v1/action-review-payload', { projectId: id, token: snagToken })).data
    .actions.find((a) => a.id === snag.id);
  assert.equal(signedSnag.client_status, 'Signed off');
  assert.equal(signedSnag.client_comment, 'Looks good.');
  await screenshots(snagLink, 'action-review-snags');

  const tradeToken = await tokenFor('trade-snag');
  const tradeLink = `${site}/?tradeSnagList=${id}&token=${tradeToken}&type=trade-snag&snagList=level-1-2026-12-01`;
  const tradePage = await openPage(tradeLink);
  assert.ok((await textOf(tradePage)).includes('Trade snagging'));
  await tradePage.type('input[name=organisation]', 'Tiling Ltd');
  await tradePage.type('input[name=signatory]', 'Tom Tiler');
  await tradePage.type('.record-card textarea', 'Tile replaced.');
  await tradePage.click('button.submit');
  await tradePage.waitForFunction(() => document.querySelector('button.submit').textContent === 'Submitted', { timeout: 15000 });
  await tradePage.close();
  const afterTrade = (await send('POST', '/functions/v1/action-review-payload', { projectId: id, token: tradeToken })).data;
  const journal = afterTrade.actions.find((a) => a.id === snag.id).client_journal;
  assert.ok(journal.some((e) => e.type === 'trade' && e.comment === 'Tile replaced.' && e.responder === 'Tiling Ltd'), JSON.stringify(journal));
  await screenshots(tradeLink, 'action-review-trade');

  const refused = await openPage(`${site}/?clientActionsReview=${id}&token=${'f'.repeat(40)}&type=rfi`);
  const refusedText = await textOf(refused);
  assert.ok(refusedText.includes('This action review link is invalid or no longer available.'), refusedText);
  assert.ok(!refusedText.includes('Which balustrade finish?'));
  await refused.close();
});

// ---- snag review on drawings ------------------------------------------------------------------
await check('snag review: snags group under their drawing with its plan, key and insets; unplaced snags come last', async () => {
  const who = await contractor('sd');
  const id = await project(who, 'Mill Lane');
  const record = (extra) => insert('project_action_items', { id: `web-${randomUUID()}`, project_id: id, workspace_id: who.workspaceId, ...extra }, who.token);
  // A 2000 x 1400 drawing: the window round its centre is 840 x 588 with the snag in its middle.
  const plan = 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1400">'
    + '<rect width="2000" height="1400" fill="#dde4f0"/><rect x="900" y="600" width="200" height="200" fill="#334"/></svg>').toString('base64');
  const drawing = await record({ category: 'Project drawing', title: 'Ground floor plan', reference: 'DRG-01', tags: ['project-drawing'], photo_urls: [plan] });
  const meta = (extra) => [{ type: 'snag-meta', list_title: 'Handover', list_date: '2026-12-01', ...extra }];
  await record({ category: 'Snag', tags: ['snag-list'], title: 'Hall: scuffed skirting', reference: 'SN-1', owner_name: 'Decorating',
    linked_commercial_reference: drawing.id, client_journal: meta({ drawing_id: drawing.id, drawing_title: 'Ground floor plan', location: { x: 0.5, y: 0.5 } }) });
  await record({ category: 'Snag', tags: ['snag-list'], title: 'Hall: loose socket', reference: 'SN-2', owner_name: 'Electrics',
    linked_commercial_reference: drawing.id, client_journal: meta({}) });
  await record({ category: 'Snag', tags: ['snag-list'], title: 'Garage: door sticks', reference: 'SN-3', client_journal: meta({}) });
  const token = (await rpc('ensure_project_action_review_token', { p_project_id: id, p_review_type: 'snag' }, who.token)).data;
  const link = `${site}/client-snag-list/${id}?token=${token}&snagList=handover-2026-12-01`;

  const page = await openPage(link);
  await page.waitForSelector('.plan-picture img');
  await page.waitForSelector('.inset-box svg');
  const groups = await page.$$eval('section.group', (all) => all.map((g) => ({
    title: g.querySelector('h2').textContent, summary: g.querySelector('p').textContent,
    plan: !!g.querySelector('.full-plan'), keys: [...g.querySelectorAll('.key-row strong')].map((k) => k.textContent),
    insets: g.querySelectorAll('.plan-inset').length })));
  assert.deepEqual(groups, [
    { title: 'Ground floor plan', summary: '2 snags | 0 ready | 0 signed off', plan: true, keys: ['Item 1', 'Item 2'], insets: 1 },
    { title: 'No drawing selected', summary: '1 snag | 0 ready | 0 signed off', plan: false, keys: [], insets: 0 },
  ]);
  // Only the placed snag has a marker on the plan, at its place on the drawn picture; the inset's
  // marker sits at the middle of its box, where the window put the snag.
  const centred = await page.evaluate(() => {
    const mid = (r) => [r.left + r.width / 2, r.top + r.height / 2];
    const at = (sel, frame) => { const [a, b] = [mid(document.querySelector(sel).getBoundingClientRect()), mid(document.querySelector(frame).getBoundingClientRect())];
      return Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1])); };
    return { markers: document.querySelectorAll('.plan-marker.plan').length, plan: at('.plan-marker.plan', '.plan-picture'), inset: at('.plan-marker.inset', '.inset-box') };
  });
  assert.equal(centred.markers, 1);
  assert.ok(centred.plan < 1.5 && centred.inset < 1.5, JSON.stringify(centred));
  assert.deepEqual(page.problems, []);
  await page.close();
  await screenshots(link, 'action-review-snag-plans');
});

// ---- report pack ------------------------------------------------------------------------------
await check('report pack: lists its PDFs at their stored addresses, a withdrawn pack is refused', async () => {
  const who = await contractor('rp');
  const id = await project(who, 'Dock Road');
  const pack = await insert('client_report_packs', { project_id: id, workspace_id: who.workspaceId, title: 'Week 12', week_label: 'Week 12',
    selected_reports: ['progress'] }, who.token, 'id,share_token');
  const objectPath = `${id}/${pack.share_token}/progress.pdf`;
  const pdf = new TextEncoder().encode('%PDF-1.4\n%web test\n');
  const upload = await send('POST', `/storage/v1/object/client-report-packs/${objectPath}`, pdf, who.token, { 'Content-Type': 'application/pdf' });
  assert.equal(upload.status, 200, JSON.stringify(upload.data));
  await insert('client_report_pack_files', { pack_id: pack.id, report_key: 'progress', title: 'Progress report', file_name: 'dock-road-week-12.pdf', storage_path: objectPath }, who.token);
  const link = `${site}/?clientReportPack=${pack.share_token}`;

  const page = await openPage(link);
  const text = await textOf(page);
  for (const shown of ['Week 12 progress report pack', 'Dock Road', 'Progress report', 'dock-road-week-12.pdf', 'Download',
    'This secure link contains only the reports selected for this progress update.']) {
    assert.ok(text.includes(shown), `missing "${shown}"`);
  }
  const href = await page.$eval('a.button', (a) => a.href);
  const file = await fetch(href);
  assert.equal(file.status, 200);
  assert.equal(file.headers.get('content-type'), 'application/pdf');
  await page.close();
  await screenshots(link, 'report-pack');

  const withdrawn = await send('PATCH', `/rest/v1/client_report_packs?id=eq.${pack.id}`, { withdrawn_at: new Date().toISOString() }, service);
  assert.ok(withdrawn.status === 204 || withdrawn.status === 200, JSON.stringify(withdrawn.data));
  for (const bad of [link, `${site}/?clientReportPack=${'0'.repeat(64)}`]) {
    const refused = await openPage(bad);
    const t = await textOf(refused);
    assert.ok(t.includes('Report pack unavailable') && t.includes('This report-pack link is unavailable or has expired.'), t);
    await refused.close();
  }
  await screenshots(link, 'report-pack-refused');
});

await browser.close();
console.log(`Totals: ${checks - failures.length} passed, ${failures.length} failed; screenshots in ${shots}`);
process.exit(failures.length ? 1 : 0);
