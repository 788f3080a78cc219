// The rules of the client action review: review kinds, which records show, the statuses offered
// and where a response starts, snag order and numbers, and the trade completion update.

const str = (v) => (v == null ? '' : String(v));
const low = (v) => str(v).trim().toLowerCase();

export function kindOf(type) {
  const t = low(type);
  if (['rfi', 'rfis'].includes(t)) return 'rfi';
  if (['meeting-note', 'meeting-notes'].includes(t)) return 'meeting-note';
  if (['snag', 'snags', 'snag-list'].includes(t)) return 'snag';
  if (['trade-snag', 'trade-snags', 'trade-snag-list'].includes(t)) return 'trade-snag';
  return 'action';
}

export const TITLES = { rfi: 'RFI Schedule', 'meeting-note': 'Meeting Notes Client Review', snag: 'Snag List Client Sign-off',
  'trade-snag': 'Trade Snagging', action: 'Action Tracker' };
export const EMPTY = { rfi: 'There are no open RFIs to review.', 'meeting-note': 'There are no open meeting notes to review.',
  snag: 'There are no open snags to review.', 'trade-snag': 'There are no snags in this trade completion link.',
  action: 'There are no open actions to review.' };
export const isSnagKind = (kind) => kind === 'snag' || kind === 'trade-snag';

export const statusesFor = (kind) => (kind === 'snag' ? ['Further action required', 'Signed off']
  : ['Pending', 'Approved', 'Rejected', 'More information required', 'Noted']);

export function startingStatus(status, kind) {
  const t = str(status).trim();
  if (statusesFor(kind).includes(t)) return t;
  if (kind !== 'snag') return 'Pending';
  return t === 'Approved' ? 'Signed off' : 'Further action required';
}

export const isSnagRecord = (r) => (r.tags || []).includes('snag-list') || low(r.category) === 'snag';
export const signedOff = (r) => low(r.client_status) === 'signed off';
export const isClosed = (r) => ['closed', 'complete', 'completed', 'no action required'].includes(low(r.status)) || signedOff(r);

const today = () => { const d = new Date(); d.setHours(0, 0, 0, 0); return d; };
const dueOf = (r) => { const d = new Date(str(r.due_at).slice(0, 10) + 'T00:00:00'); return Number.isNaN(d.getTime()) ? null : d; };
export const isOverdue = (r) => !isClosed(r) && dueOf(r) !== null && dueOf(r) < today();
export const isDueSoon = (r) => !isClosed(r) && dueOf(r) !== null && dueOf(r) >= today() && (dueOf(r) - today()) <= 7 * 86400000;

export function snagMeta(r) {
  const entries = (r.client_journal || []).filter((e) => e && e.type === 'snag-meta');
  return entries.length ? entries[entries.length - 1] : {};
}
export const completionPhotos = (r) => (snagMeta(r).completion_photos || []).map(str).filter((p) => p.trim());
export const completionComment = (r) => str(snagMeta(r).completion_comment).trim() || null;

export function snagListKey(r) {
  const meta = snagMeta(r);
  const slug = (t) => low(t).replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  const title = slug(meta.list_title || 'Snag List');
  return { title, dated: meta.list_date ? `${title}-${str(meta.list_date).slice(0, 10)}` : title };
}

function typeMatches(r, kind) {
  if (kind === 'rfi') return r.category === 'RFI';
  if (kind === 'meeting-note') return r.category === 'Site note';
  if (isSnagKind(kind)) return isSnagRecord(r);
  return r.category === 'Action';
}

export function visibleRecords(records, kind, snagList) {
  const key = str(snagList).trim();
  return records.filter((r) => typeMatches(r, kind))
    .filter((r) => !isSnagKind(kind) || !key || [snagListKey(r).title, snagListKey(r).dated].includes(key))
    .filter((r) => isSnagKind(kind) || !isClosed(r));
}

export const displayReference = (r) => str(r.reference).trim() || 'ACT';
export const displayNumber = (r) => { const m = displayReference(r).match(/\d+/); return m ? parseInt(m[0], 10) : 1; };
export const tradeName = (r) => (str(r.owner_name).trim() || str(r.owner_type)).trim();

export function tradeOptions(records) {
  const names = [...new Set(records.map(tradeName).filter(Boolean))].sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase()));
  return names;
}

export const readyForSignOff = (r) => !signedOff(r) && completionPhotos(r).length > 0;

export function snagNumbers(records) {
  const sorted = records.slice().sort((a, b) => displayNumber(a) - displayNumber(b) || (displayReference(a) < displayReference(b) ? -1 : 1));
  return new Map(sorted.map((r, i) => [r.id, i + 1]));
}

export function snagArea(r) {
  if (str(r.linked_programme_activity).trim()) return str(r.linked_programme_activity).trim();
  const m = `${str(r.title)}\n${str(r.details)}`.match(/\b(?:room|area|zone)\s*[:#-]?\s*([a-z0-9 ._-]+)/i);
  const found = m ? m[1].trim() : '';
  return found ? found.slice(0, 36).trim() : 'Unallocated area';
}

export function prioritySort(a, b) {
  const ra = readyForSignOff(a); const rb = readyForSignOff(b);
  if (ra !== rb) return ra ? -1 : 1;
  const da = dueOf(a); const db = dueOf(b);
  if (da && db && da - db) return da - db;
  if (da && !db) return -1;
  if (!da && db) return 1;
  return displayReference(a) < displayReference(b) ? -1 : displayReference(a) > displayReference(b) ? 1 : 0;
}

export function areaGroups(records) {
  const areas = new Map();
  for (const r of records) {
    const name = snagArea(r);
    const area = areas.get(name) || { name, smallest: Infinity, records: [] };
    area.smallest = Math.min(area.smallest, displayNumber(r));
    area.records.push(r);
    areas.set(name, area);
  }
  return [...areas.values()].map((a) => ({ ...a, records: a.records.sort(prioritySort) }))
    .sort((a, b) => a.smallest - b.smallest || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

export function snagStatusColour(r) {
  if (signedOff(r)) return '#16A34A';
  if (!signedOff(r) && ['closed', 'complete', 'completed', 'no action required'].includes(low(r.status)) && completionPhotos(r).length) return '#1D4ED8';
  if (isOverdue(r)) return '#DC2626';
  return '#F59E0B';
}

export function journalEntries(r, includeTrade) {
  const out = [];
  for (const e of r.client_journal || []) {
    const type = low(e.type);
    if (type === 'snag-meta' || type === 'rfi-evidence' || (type === 'trade' && !includeTrade)) continue;
    const label = e.response_method === 'verbal' ? 'Verbal client sign-off' : type === 'project-action-update' ? 'Project meeting update'
      : type === 'contractor' ? 'Contractor update' : type === 'client' ? 'Client response' : type === 'trade' ? 'Trade update' : 'Review update';
    const entry = { label, status: str(e.status).trim(), comment: str(e.comment).trim(), responder: str(e.responder).trim(),
      signature: str(e.signature).trim(), date: journalDate(e.created_at), contractorSide: type === 'contractor' || type === 'trade' };
    if (!entry.status && !entry.comment && !entry.responder && !entry.signature && !entry.date) continue;
    if (low(entry.status) === 'client link issued') continue;
    out.push(entry);
  }
  return out;
}

function journalDate(value) {
  const d = new Date(str(value).trim());
  if (!str(value).trim() || Number.isNaN(d.getTime())) return '';
  const p = (n) => String(n).padStart(2, '0');
  return `${p(d.getDate())}/${p(d.getMonth() + 1)}/${String(d.getFullYear()).slice(2)} ${p(d.getHours())}:${p(d.getMinutes())}`;
}

// The snag after a trade contractor's update: a trade entry when photos or comment changed, a fresh
// snag-meta entry carrying them, and a closed snag with photos back to Open unless signed off.
export function withTradeUpdate(r, comment, photos, at, responder, signature) {
  const meta = snagMeta(r);
  const newPhotos = photos.map((p) => str(p).trim()).filter(Boolean);
  const newComment = str(comment).trim() || null;
  const photosChanged = JSON.stringify(completionPhotos(r)) !== JSON.stringify(newPhotos);
  const commentChanged = newComment !== completionComment(r);
  const journal = (r.client_journal || []).filter((e) => e.type !== 'snag-meta');
  if ((photosChanged || commentChanged) && (newPhotos.length || newComment)) {
    journal.push({ type: 'trade', status: newPhotos.length ? 'Completion update' : 'Trade update',
      comment: newComment ?? 'Completion photos uploaded.', responder, signature, created_at: at });
  }
  const nextMeta = { ...meta, type: 'snag-meta', completion_photos: newPhotos };
  if (newComment) nextMeta.completion_comment = newComment; else delete nextMeta.completion_comment;
  journal.push(nextMeta);
  let status = r.status;
  if (newPhotos.length && !signedOff(r) && ['closed', 'complete', 'completed', 'no action required'].includes(low(r.status))) status = 'Open';
  return { ...r, status, client_journal: journal };
}

export function friendlyError(text) {
  const t = str(text);
  if (['project_actions_for_review', 'submit_project_action_review', 'submit_project_trade_snag_review',
    'ensure_project_action_review_token', 'does not exist'].some((s) => t.includes(s))) {
    return 'The action review link backend is not ready yet. Please run the action review Supabase update, then copy the link again.';
  }
  if (t.includes('invalid') || t.includes('no longer available')) {
    return 'This action review link is invalid or no longer available. Please ask the contractor to issue a fresh link.';
  }
  return 'This action review link could not be opened. Please ask the contractor to issue a fresh link.';
}

// White or dark type on a status colour, whichever reads at 4.5:1 (amber takes dark type).
export function typeOn(hex) {
  const channel = (i) => { const v = parseInt(hex.slice(1 + i * 2, 3 + i * 2), 16) / 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  const l = 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2);
  return 1.05 / (l + 0.05) >= 4.5 ? '#FFFFFF' : '#101828';
}

// ---- drawings: which drawing a snag is on, the groups, the plan inset and the full plan --------

const inline = (p) => str(p).startsWith('data:image/');
// A plan picture the page can draw: an inline image, or the short-lived link the payload gives a
// stored one.
export const drawablePicture = (p) => inline(p) || /^https?:\/\//.test(str(p));

const lowTags = (r) => (r.tags || []).map(low);
export const isSnagDrawing = (r) => lowTags(r).some((t) => t === 'project-drawing' || t === 'snag-drawing')
  || ['project drawing', 'snag drawing'].includes(low(r.category));
export const isSiteSurveyDrawing = (r) => lowTags(r).includes('site-survey-drawing') || low(r.category) === 'site survey drawing';
export const selectableDrawings = (records) => records.filter((r) => isSnagDrawing(r) || isSiteSurveyDrawing(r));

export function drawingKey(snag) {
  return str(snag.linked_commercial_reference).trim() || str(snagMeta(snag).drawing_id).trim();
}

// A point 0..1 held as {x, y} under `name`, else as name_x and name_y; none unless both are numbers.
function point(meta, name) {
  const held = meta[name];
  const [x, y] = held && typeof held === 'object' && !Array.isArray(held) ? [held.x, held.y] : [meta[`${name}_x`], meta[`${name}_y`]];
  const number = (v) => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN);
  const nx = number(x); const ny = number(y);
  if (!Number.isFinite(nx) || !Number.isFinite(ny)) return null;
  const clamp = (v) => Math.min(Math.max(v, 0), 1);
  return { x: clamp(nx), y: clamp(ny) };
}
export const snagLocation = (snag) => point(snagMeta(snag), 'location');
const planMarker = (snag) => point(snagMeta(snag), 'plan_marker');

// The project's drawings, plus one stand-alone drawing for each plan snapshot a snag carries whose
// drawing is not among them, so that such snags still group under their plan.
export function drawingsWithSnapshots(drawings, snags) {
  const out = drawings.slice();
  const known = new Set();
  for (const d of drawings) { known.add(str(d.id)); known.add(displayReference(d)); }
  for (const s of snags) {
    const key = drawingKey(s);
    if (!key || known.has(key)) continue;
    const meta = snagMeta(s);
    const picture = str(meta.plan_full_image).trim() || str(meta.plan_image).trim();
    if (!picture) continue;
    out.push({ id: key, reference: key, project_id: s.project_id, workspace_id: s.workspace_id, category: 'Project drawing',
      title: str(meta.drawing_title).trim() || 'Location plan', source: 'Client link plan snapshot',
      details: 'Stored location plan snapshot for this snag list.', status: 'Closed', photo_urls: [picture],
      client_status: 'Pending', client_journal: [], tags: ['project-drawing', 'snag-drawing', 'client-plan-snapshot'] });
    known.add(key);
  }
  return out;
}

const byCodes = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The shown snags grouped by the drawing they are on: groups with a drawing by title, then the
// group without one ("No drawing selected"); snags in priority order within each.
export function drawingGroups(allRecords, shown) {
  const drawings = drawingsWithSnapshots(selectableDrawings(allRecords), shown);
  const lookup = new Map();
  for (const d of drawings) { lookup.set(str(d.id), d); lookup.set(displayReference(d), d); }
  const groups = new Map();
  for (const s of shown) {
    const key = drawingKey(s);
    const drawing = (key && lookup.get(key)) || null;
    const id = drawing ? `d:${drawing.id}` : 'none';
    if (!groups.has(id)) groups.set(id, { drawing, title: drawing ? str(drawing.title) : 'No drawing selected', snags: [] });
    groups.get(id).snags.push(s);
  }
  return [...groups.values()].map((g) => ({ ...g, snags: g.snags.slice().sort(prioritySort) }))
    .sort((a, b) => (!a.drawing !== !b.drawing ? (a.drawing ? -1 : 1) : byCodes(a.title, b.title)));
}

// The first drawable picture of a drawing, or none.
export const drawingPicture = (drawing) => (drawing?.photo_urls || []).map(str).find(drawablePicture) || null;

// Whether a group draws its whole plan: it has a drawing and one of its snags is placed on it.
export const showsFullPlan = (group) => Boolean(group.drawing) && group.snags.some((s) => snagLocation(s) !== null);

// The window of a drawing shown around a snag's location: 42 % of each side (at least 180 by 160,
// at most the drawing), pushed inwards at the edges, and the location's place inside it.
export function planWindow(width, height, location) {
  const round = (v) => Math.sign(v) * Math.round(Math.abs(v));
  const cw = Math.min(Math.max(round(width * 0.42), 180), width);
  const ch = Math.min(Math.max(round(height * 0.42), 160), height);
  const left = Math.min(Math.max(round(location.x * width - cw / 2), 0), width - cw);
  const top = Math.min(Math.max(round(location.y * height - ch / 2), 0), height - ch);
  const clamp = (v) => Math.min(Math.max(v, 0), 1);
  return { left, top, width: cw, height: ch,
    marker: { x: clamp((location.x * width - left) / cw), y: clamp((location.y * height - top) / ch) } };
}

// A snag's plan inset: its own stored plan snapshot and marker when it has them, else a window of
// its drawing around its location (cropped when the picture is drawn), else none.
export function planInset(snag, allRecords, number) {
  const meta = snagMeta(snag);
  const snapshot = str(meta.plan_image).trim();
  const marker = planMarker(snag);
  if (snapshot && marker) return { picture: snapshot, marker, window: null, label: str(meta.drawing_title).trim() || 'Plan location', number };
  const key = drawingKey(snag);
  const location = snagLocation(snag);
  if (!key || !location) return null;
  const drawing = selectableDrawings(allRecords).find((d) => str(d.id) === key || displayReference(d) === key);
  const picture = drawingPicture(drawing);
  if (!picture) return null;
  return { picture, marker: null, location, label: str(meta.drawing_title).trim() || str(drawing.title), number };
}

// Numbers on a group's plan and key: the group's snags by display number then reference, from 1.
export function planNumbers(snags) {
  const sorted = snags.slice().sort((a, b) => displayNumber(a) - displayNumber(b) || byCodes(displayReference(a), displayReference(b)));
  return { sorted, numbers: new Map(sorted.map((s, i) => [s.id, i + 1])) };
}
