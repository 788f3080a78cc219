// The client (or trade) review of a project's records through a review link: RFIs, actions,
// meeting notes, a snag list for sign-off, or a trade's snags for completion. It reads through the
// payload function that checks the token and answers through the two submission procedures.

import { h, field, show, plural, photoTile, toast, showPhotoPreview } from './dom.js';
import { invoke, rpc } from './backend.js';
import * as rules from './action_rules.js';

const ALL_TRADES = '__all_trades__';
const MEDIA_PREFIX = 'storage://project-media/';
const usable = (p) => String(p).startsWith('data:image/') || /^https?:\/\//.test(String(p));

// Stored photo references become the short-lived links the payload lists for them.
function replaceReferences(value, media) {
  if (typeof value === 'string') return value.startsWith(MEDIA_PREFIX) && media[value] ? media[value] : value;
  if (Array.isArray(value)) return value.map((v) => replaceReferences(v, media));
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, replaceReferences(v, media)]));
  return value;
}

async function load(route) {
  const token = (route.token || '').trim();
  if (!token) throw new Error('This review link is missing its secure token.');
  const payload = await invoke('action-review-payload', { projectId: route.projectId, token });
  if (!payload || typeof payload !== 'object') throw new Error('The action review link could not be opened.');
  if (payload.ok === false) throw new Error(payload.message || 'This action review link is invalid or no longer available.');
  if (!payload.project || typeof payload.project !== 'object' || Array.isArray(payload.project)) {
    throw new Error('This action review link is not available.');
  }
  const media = payload.media && typeof payload.media === 'object' ? payload.media : {};
  const actions = Array.isArray(payload.actions) ? payload.actions.filter((a) => a && typeof a === 'object' && !Array.isArray(a)) : [];
  return { project: payload.project, settings: payload.settings || {}, records: replaceReferences(actions, media) };
}

function chip(label, value) { return value && h('span.chip', h('span.chip-label', `${label}: `), value); }

function historyPanel(entries) {
  if (!entries.length) return null;
  return h('section.history', { 'aria-label': 'Response history' },
    h('h4', 'Response history'), h('p.muted', 'Previous replies and decisions for this RFI.'),
    entries.map((e) => h(`article.history-entry${e.contractorSide ? '.contractor' : '.client'}`,
      h('div.entry-title', h('strong', e.label), e.date && h('span.muted', e.date)),
      h('div.pills', e.status && h('span.pill', `Status: ${e.status}`),
        e.responder && h('span.pill', `${e.contractorSide ? 'By' : 'Organisation'}: ${e.responder}`),
        e.signature && h('span.pill', `Signed by: ${e.signature}`)),
      e.comment && h('p', h('span.caption', 'Comment'), ' ', e.comment))));
}

function evidencePanel(entries) {
  const photos = entries.filter(usable);
  const references = entries.filter((e) => !usable(e) && !String(e).startsWith('data:image/'));
  return h('section.evidence.sky', { 'aria-label': 'Photo evidence' },
    h('div.entry-title', h('h4', 'Photo evidence'),
      h('span.muted', photos.length || references.length ? `${plural(photos.length, 'photo')} attached` : 'No photo evidence attached')),
    !photos.length && !references.length && h('p.empty-box', 'No photos or evidence references have been attached to this item.'),
    photos.length > 0 && h('div.photo-row', photos.map((src, i) => photoTile(src, `Photo ${i + 1}`))),
    references.map((r, i) => h('p.reference', `${i + 1}. ${r}`)));
}

const SVG = 'http://www.w3.org/2000/svg';
function svg(tag, attrs, ...children) {
  const el = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  el.append(...children);
  return el;
}
// A folded map, drawn in the text's colour.
const mapIcon = () => svg('svg', { class: 'map-icon', viewBox: '0 0 24 24', width: 22, height: 22, 'aria-hidden': 'true',
  fill: 'none', stroke: 'currentColor', 'stroke-width': 2, 'stroke-linejoin': 'round' },
svg('path', { d: 'M3 6l6-3 6 3 6-3v15l-6 3-6-3-6 3z M9 3v15 M15 6v15' }));
const percent = (v) => `${(v * 100).toFixed(3)}%`;

// A numbered disc in a snag's status colour, centred on its place (fractions of its frame).
function planMarker(number, colour, place, kind) {
  return h(`span.plan-marker.${kind}`, { 'aria-hidden': 'true',
    style: { left: percent(place.x), top: percent(place.y), background: colour, color: rules.typeOn(colour) } }, String(number));
}

// Decodes a picture once to learn its size; a picture that does not decode calls `failed`.
function withPictureSize(src, done, failed) {
  const img = new Image();
  img.onload = () => (img.naturalWidth > 0 && img.naturalHeight > 0 ? done(img.naturalWidth, img.naturalHeight) : failed());
  img.onerror = failed;
  img.src = src;
}

// Where the snag is on its drawing: the drawing's window round its location (or the snag's own
// plan snapshot), covering the box, with the snag's number on its place.
function planInsetView(inset, colour) {
  const box = h('div.inset-box', { role: 'img', 'aria-label': `Plan location of item ${inset.number}` });
  const panel = h('section.plan-inset', { 'aria-label': 'Plan location' },
    h('div.view-head', h('span.bar', { style: { background: colour } }), h('h4', 'Plan location'), h('span.one-line', inset.label)), box);
  withPictureSize(inset.picture, (w, ht) => {
    const frame = inset.marker ? { left: 0, top: 0, width: w, height: ht, marker: inset.marker } : rules.planWindow(w, ht, inset.location);
    box.append(svg('svg', { viewBox: `${frame.left} ${frame.top} ${frame.width} ${frame.height}`, preserveAspectRatio: 'xMidYMid slice' },
      svg('image', { href: inset.picture, x: 0, y: 0, width: w, height: ht })),
    planMarker(inset.number, colour, frame.marker, 'inset'));
  }, () => panel.remove());
  return panel;
}

// The whole drawing of a group with each placed snag numbered on it, and the key of every snag.
function fullPlanView(group) {
  const picture = rules.drawingPicture(group.drawing);
  if (!picture) return null;
  const { sorted, numbers } = rules.planNumbers(group.snags);
  const numberOf = (s) => numbers.get(s.id) ?? rules.displayNumber(s);
  const drawn = h('div.plan-picture');
  const canvas = h('section.plan-canvas', { 'aria-label': 'Location plan' },
    h('div.view-head', h('span.bar.indigo'), h('h4', 'Location plan'), h('span.one-line', String(group.drawing.title || ''))),
    h('div.plan-box', drawn));
  const key = h('section.plan-key', { 'aria-label': 'Plan key' }, h('h4', 'Plan key'),
    sorted.map((s) => h('div.key-row', planMarker(numberOf(s), rules.snagStatusColour(s), { x: 0.5, y: 0.5 }, 'key'),
      h('div.key-texts', h('strong', `Item ${numberOf(s)}`), h('span.two-lines', String(s.title || '')),
        String(s.owner_name || '').trim() && h('span.one-line.key-owner', String(s.owner_name).trim())))));
  const view = h('div.full-plan', canvas, key);
  withPictureSize(picture, (w, ht) => {
    drawn.style.setProperty('--aspect', String(w / ht));
    const placed = sorted.filter((s) => rules.snagLocation(s) !== null)
      .map((s) => planMarker(numberOf(s), rules.snagStatusColour(s), rules.snagLocation(s), 'plan'));
    drawn.append(h('img', { src: picture, alt: `Location plan: ${group.drawing.title || ''}` }), ...placed);
  }, () => view.remove());
  return view;
}

function evidenceTile(title, src, emptyText, colour) {
  return h('div.evidence-tile', h('div.tile-strip', { style: { color: colour } }, title),
    src ? photoTile(src, title) : h('p.tile-empty', emptyText));
}

export async function open(route) {
  const kind = rules.kindOf(route.type);
  const trade = kind === 'trade-snag';
  let loaded;
  try {
    loaded = await load(route);
  } catch (error) {
    show(h('div.column', h('section.panel.notice.danger', { role: 'alert' }, h('h1', 'Review unavailable'), h('p', rules.friendlyError(error.message)))));
    return;
  }
  const { project } = loaded;
  let visible = rules.visibleRecords(loaded.records, kind, route.snagList);
  const state = { submitting: false, submitted: false, filter: ALL_TRADES,
    comments: new Map(), statuses: new Map(), photos: new Map() };
  for (const r of visible) {
    state.comments.set(r.id, trade ? (rules.completionComment(r) || '') : (r.client_comment || ''));
    state.statuses.set(r.id, rules.startingStatus(r.client_status, kind));
    if (trade) state.photos.set(r.id, rules.completionPhotos(r));
  }
  const organisation = h('input', { type: 'text', name: 'organisation', autocomplete: 'organization' });
  const signatory = h('input', { type: 'text', name: 'signatory', autocomplete: 'name' });
  const submit = h('button.button.primary.submit', { type: 'button' });
  const area = h('div.records');
  const numbers = rules.snagNumbers(visible);

  function responseControls(r) {
    if (trade) {
      const input = h('input', { type: 'file', accept: 'image/*', multiple: true, class: 'sr', onchange: async (e) => {
        const added = await Promise.all([...e.target.files].map((f) => new Promise((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(String(reader.result));
          reader.onerror = () => resolve(null);
          reader.readAsDataURL(f);
        })));
        state.photos.set(r.id, [...state.photos.get(r.id), ...added.filter(Boolean)]);
        renderRecords();
      } });
      const pending = state.photos.get(r.id);
      return h('div.response-box',
        h('section.completion', { 'aria-label': 'Completion photos' },
          h('h4', 'Completion photos'),
          h('p.muted', 'Take a photo or choose from your library, then submit the trade update to attach it to this snag. If work cannot be completed, explain why in the comment box.'),
          h('label.button.primary', input, 'Take / add photos'),
          h('div.photo-row', pending.map((src, i) => usable(src) && h('div.thumb',
            h('button.thumb-open', { type: 'button', onclick: () => showPhotoPreview(src, `Completion photo ${i + 1}`) },
              h('img', { src, alt: `Completion photo ${i + 1}` })),
            h('button.thumb-remove', { type: 'button', 'aria-label': `Remove completion photo ${i + 1}`,
              onclick: () => { state.photos.set(r.id, pending.filter((_, j) => j !== i)); renderRecords(); } }, '×'))))),
        field('Trade completion comment (optional)', h('textarea', { rows: '2', value: state.comments.get(r.id),
          oninput: (e) => state.comments.set(r.id, e.target.value) })));
    }
    const snag = kind === 'snag';
    const choice = h('select', { onchange: (e) => e.target.value && state.statuses.set(r.id, e.target.value) },
      rules.statusesFor(kind).map((s) => h('option', { value: s, selected: s === state.statuses.get(r.id) }, s)));
    const comment = h('textarea', { rows: '3', value: state.comments.get(r.id), placeholder: snag ? null : 'Enter your reply to this request',
      oninput: (e) => state.comments.set(r.id, e.target.value) });
    return h('div.response-box', h('h4', 'Your response'),
      h('p.muted', 'Add your reply and select the current outcome for this RFI.'),
      h('div.answer-row', field(snag ? 'Comment (optional)' : 'Response', comment, 'wide'), field(snag ? 'Decision' : 'Response status', choice)));
  }

  function card(r) {
    const snag = rules.isSnagKind(kind);
    const ref = snag ? String(numbers.get(r.id) ?? rules.displayNumber(r)) : rules.displayReference(r);
    const colour = snag ? rules.snagStatusColour(r) : '#4F46E5';
    const due = r.due_at ? new Date(String(r.due_at).slice(0, 10)) : null;
    const dueText = due && !Number.isNaN(due.getTime())
      ? `${String(due.getDate()).padStart(2, '0')}.${String(due.getMonth() + 1).padStart(2, '0')}.${String(due.getFullYear()).slice(2)}` : null;
    const rag = { high: 'Red', red: 'Red', medium: 'Amber', amber: 'Amber', low: 'Green', green: 'Green' }[String(r.priority || '').trim().toLowerCase()] || 'Amber';
    const photos = (r.photo_urls || []).map((p) => String(p).trim()).filter(Boolean);
    let body;
    if (snag) {
      const completion = trade ? state.photos.get(r.id) : rules.completionPhotos(r);
      const inset = rules.planInset(r, loaded.records, numbers.get(r.id) ?? rules.displayNumber(r));
      body = h(`div.snag-body${inset ? '.with-inset' : ''}`,
        inset && planInsetView(inset, colour),
        h('section.snag-evidence', { 'aria-label': 'Snag evidence' }, h('h4', 'Snag evidence'),
          evidenceTile('Original snag photo', photos.find(usable), 'No original snag photo attached.', '#BE123C'),
          completion.some(usable) && evidenceTile('Completion photo', completion.find(usable), '', '#15803D')),
        h('section.snag-details',
          h('p.caption', 'Trade / owner'), h('p.owner', String(r.owner_name || '').trim() || r.owner_type || ''),
          h('p.caption', 'Snag instruction'), h('p.instruction', String(r.details || '').trim() || 'No snag instruction recorded.'),
          String(r.evidence_note || '').trim() && [h('p.caption', 'Evidence note'), h('p', r.evidence_note)],
          (() => {
            const lines = rules.journalEntries(r, trade).map((e) => [e.label, e.status, e.comment, e.responder && `by ${e.responder}`, e.date].filter(Boolean).join(' - '));
            return lines.length > 0 && [h('p.caption', 'Journal log'), h('pre.journal', lines.join('\n'))];
          })()));
    } else {
      body = h('div.two-columns',
        h('div', h('h4', 'Request'), h('p.muted', 'The information requiring your review.'),
          h('div.note', h('p.caption', 'Request details'), h('p', String(r.details || '').trim() || 'No additional request details were recorded.')),
          String(r.evidence_note || '').trim() && h('div.note', h('p.caption', 'Supporting note'), h('p', r.evidence_note)),
          historyPanel(rules.journalEntries(r, true))),
        h('div', h('h4', 'Evidence'), h('p.muted', 'Open a photo to inspect it in detail.'), evidencePanel(photos)));
    }
    return h('article.record-card', { 'aria-label': `${ref} ${r.title || ''}` },
      h('div.record-head', h('span.ref-block', { style: { background: colour, color: rules.typeOn(colour) } }, ref),
        h('h3.record-title', r.title || ''),
        h('div.chips', chip('Owner', String(r.owner_name || '').trim()), chip('Due', dueText),
          !snag && chip('RAG', rag), !snag && chip('Type', r.category))),
      body, responseControls(r));
  }

  function renderRecords() {
    const shown = trade && state.filter !== ALL_TRADES ? visible.filter((r) => rules.tradeName(r) === state.filter) : visible;
    if (!shown.length) {
      area.replaceChildren(h('p.panel.on-dark', trade && state.filter !== ALL_TRADES
        ? 'There are no snags allocated to this trade in this link.' : rules.EMPTY[kind]));
    } else if (rules.isSnagKind(kind)) {
      area.replaceChildren(...rules.drawingGroups(loaded.records, shown).map((group) => {
        const ready = group.snags.filter(rules.readyForSignOff).length;
        const signed = group.snags.filter(rules.signedOff).length;
        return h('section.panel.group', { 'aria-label': group.title },
          h('div.group-head', mapIcon(), h('h2', group.title)),
          h('p.on-dark-muted', `${plural(group.snags.length, 'snag')} | ${ready} ready | ${signed} signed off`),
          rules.showsFullPlan(group) && fullPlanView(group),
          rules.areaGroups(group.snags).map((g) => [h('h3.area-bar', g.name), g.records.map(card)]));
      }));
    } else {
      area.replaceChildren(...shown.map(card));
    }
  }
  function renderSubmit() {
    submit.disabled = state.submitting;
    submit.textContent = state.submitting ? 'Submitting' : state.submitted ? 'Submitted' : trade ? 'Submit trade update' : 'Submit responses';
  }

  submit.addEventListener('click', async () => {
    if (state.submitting) return;
    const responder = organisation.value.trim();
    const signature = signatory.value.trim();
    if (!responder || !signature) {
      toast(trade ? 'Please add the trade/company and the person completing the update.' : 'Please add the client organisation and client signatory name.');
      return;
    }
    state.submitting = true;
    renderSubmit();
    try {
      let updated = null;
      let rows;
      if (trade) {
        const at = new Date().toISOString();
        updated = visible.map((r) => rules.withTradeUpdate(r, state.comments.get(r.id), state.photos.get(r.id), at, responder, signature));
        rows = updated.map((r) => ({ id: r.id, status: r.status, client_journal: r.client_journal }));
      } else {
        rows = visible.map((r) => ({ id: r.id, client_status: state.statuses.get(r.id) || 'Pending', client_comment: (state.comments.get(r.id) || '').trim() }));
      }
      const reply = await rpc(trade ? 'submit_project_trade_snag_review' : 'submit_project_action_review',
        { p_project_id: route.projectId, p_token: route.token.trim(), p_responder: responder, p_signature: signature, p_updates: rows });
      if (reply && reply.ok === false) {
        throw new Error(reply.message || (trade ? 'The trade snagging update could not be submitted.' : 'The client responses could not be submitted.'));
      }
      if (updated) { visible = updated; renderRecords(); }
      state.submitted = true;
      toast(trade ? 'Trade update submitted to Pellorin.' : 'Responses submitted to Pellorin.');
    } catch (error) {
      toast(`Submit failed: ${error.message}`);
    }
    state.submitting = false;
    renderSubmit();
  });

  const count = (pred) => visible.filter(pred).length;
  const fourth = kind === 'rfi' ? ['RFIs', count((r) => r.category === 'RFI')]
    : kind === 'snag' ? ['Snags', count(rules.isSnagRecord)] : ['Actions', count((r) => r.category === 'Action')];
  const metrics = [['Open', count((r) => !rules.isClosed(r))], ['Overdue', count(rules.isOverdue)],
    ['Due next 7 days', count(rules.isDueSoon)], fourth];
  const defaults = loaded.settings;
  const logoSrc = String(defaults.company_logo || '');
  const filter = trade && h('section.panel.trade-filter', { 'aria-label': 'Trade snagging' },
    h('div', h('h2', 'Trade snagging'), h('p.on-dark-muted', 'Filter the list to your trade, then upload completion photos or add a reason where an item cannot be completed.')),
    field('Show snags for', h('select', { onchange: (e) => { if (e.target.value) { state.filter = e.target.value; renderRecords(); } } },
      h('option', { value: ALL_TRADES }, 'All trades'), rules.tradeOptions(visible).map((t) => h('option', { value: t }, t)))));

  show(h('div.column',
    h('header.panel.review-header',
      h('div.header-row',
        h('div.logo-box.client-logo', logoSrc.startsWith('data:image/') ? h('img', { src: logoSrc, alt: 'Company logo' }) : ''),
        h('div.header-texts', h('h1', rules.TITLES[kind]), h('p.project-name', project.project_name || ''),
          h('p.on-dark-muted', String(project.site_address || '').trim() || 'No site address recorded'))),
      h('div.metrics', { role: 'list' }, metrics.map(([label, value]) => h('div.metric', { role: 'listitem' },
        h('span.metric-label', label), h('span.metric-value', String(value)))))),
    h('section.panel.respondent', { 'aria-label': 'Respondent' },
      field(trade ? 'Trade / company' : 'Company / client organisation', organisation),
      field(trade ? 'Person completing update' : 'Client name / signatory', signatory)),
    filter, area, h('div.submit-row.full', submit)));
  renderRecords();
  renderSubmit();
}
