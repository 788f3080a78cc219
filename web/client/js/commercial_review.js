// The client's review of one financial statement: the headline figures, the allowances and
// changes with their values, breakdowns, photos and history, an answer per line, a name and a
// typed signature, the statement PDF the contractor stored with the link, and the submission. Read
// and written only through the procedures and the evidence function that check the link's token.

import { h, field, show, plural, photoTile, toast } from './dom.js';
import { rpc, reviewFileUrl } from './backend.js';
import * as rules from './commercial_rules.js';

const INVALID = 'This review link is invalid or no longer available.';
const friendly = (text) => String(text).replace('Bad state: ', '').replace('Exception: ', '');

function readDocument(value) {
  let doc = value;
  if (typeof doc === 'string') {
    try { doc = JSON.parse(doc); } catch { return null; }
  }
  return doc && typeof doc === 'object' && !Array.isArray(doc) ? doc : null;
}

async function load(route) {
  const token = (route.token || '').trim();
  if (!token) throw new Error('This review link is missing its secure token.');
  const answer = await rpc('commercial_statement_for_review', { p_project_id: route.projectId, p_token: token });
  if (!answer || typeof answer !== 'object' || !Object.keys(answer).length) throw new Error(INVALID);
  const document = readDocument(answer.statement_json);
  const project = answer.project && typeof answer.project === 'object' ? answer.project : null;
  if (!document || !project || !Object.keys(document).length) throw new Error(INVALID);
  return { document, project };
}

// Calendar weeks from the project's start: "Week 1" in its first seven days, "Not set" without one.
function projectWeek(project) {
  const start = new Date(`${String(project.project_start_date || '').slice(0, 10)}T00:00:00`);
  if (Number.isNaN(start.getTime())) return 'Not set';
  const today = new Date();
  const days = Math.round((Date.UTC(today.getFullYear(), today.getMonth(), today.getDate())
    - Date.UTC(start.getFullYear(), start.getMonth(), start.getDate())) / 86400000);
  return days >= 0 ? `Week ${Math.floor(days / 7) + 1}` : `Week -${Math.floor((-days - 1) / 7) + 1}`;
}

function logo(defaults) {
  const name = String(defaults?.company_name || '').trim() || 'Pellorin';
  const bytes = String(defaults?.company_logo || defaults?.company_logo_base64 || '');
  return h('div.logo-box', bytes.startsWith('data:image/') ? h('img', { src: bytes, alt: name }) : h('span.logo-name', name));
}

// The path of the statement PDF the contractor's app stored when it shared this link, or null.
async function storedPdf(route) {
  try {
    const path = await rpc('commercial_review_pdf', { p_project_id: route.projectId, p_token: route.token.trim(),
      p_financial_statement: route.financialStatement || null });
    return typeof path === 'string' && path ? path : null;
  } catch {
    return null; // the review works without it
  }
}

// Saves the stored PDF under the desktop's file name. Where the backend's evidence function does not
// allow the page's origin to read it, the browser opens the file itself.
async function downloadPdf(link, path, fileName) {
  const address = await reviewFileUrl(link.projectId, link.token, path);
  let response;
  try {
    response = await fetch(address, { cache: 'no-store', referrerPolicy: 'no-referrer' });
  } catch {
    window.open(address, '_blank', 'noopener');
    return;
  }
  if (!response.ok) throw new Error('This PDF is no longer available from this link.');
  const url = URL.createObjectURL(new Blob([await response.arrayBuffer()], { type: 'application/pdf' }));
  const anchor = h('a', { href: url, download: fileName, hidden: true });
  document.body.append(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function header(project, figures, defaults, download) {
  const metric = (label, value, highlighted) => h(`div.metric${highlighted ? '.highlighted' : ''}`,
    h('span.metric-label', label), h('span.metric-value', rules.moneyText(value)));
  return h('header.panel.review-header',
    h('div.header-row', logo(defaults),
      h('div.header-texts',
        h('h1', 'Client Review Financial Statement'),
        h('p.project-name', project.project_name || 'Pellorin project'),
        h('p.on-dark-muted', String(project.site_address || '').trim() || 'No site address recorded'),
        h('p.on-dark-muted', `Project week: ${projectWeek(project)}`)),
      download && h('button.button.outlined.on-dark.download', { type: 'button', onclick: download },
        h('span.file-icon', { 'aria-hidden': 'true' }, 'PDF'), 'Download PDF')),
    h('div.metrics', { role: 'list' },
      [metric('Contract sum net', figures.contractSum), metric('Approved movement', figures.approvedMovement),
        metric('Pending review value', figures.pendingMovement), metric('Gross incl. VAT', figures.grossTotal, true)]
        .map((m) => { m.setAttribute('role', 'listitem'); return m; })));
}

function notice(kind, title, message) {
  return h(`div.notice.${kind}`, { role: kind === 'danger' ? 'alert' : 'status' }, h('strong', title), h('p', message));
}

function historyPanel(entries, flagged) {
  return h(`section.history${flagged ? '.flagged' : ''}`, { 'aria-label': 'Response history' },
    h('h4', 'Response history'),
    flagged && h('p.dark-amber', 'Contractor update since your last response.'),
    entries.map((e) => {
      const contractor = rules.isContractorEntry(e);
      const when = new Date(e.created_at || '');
      const date = Number.isNaN(when.getTime()) ? '' : new Intl.DateTimeFormat('en-GB', contractor
        ? { day: '2-digit', month: 'short', year: 'numeric' }
        : { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' }).format(when);
      const pill = (label, value) => value && h('span.pill', `${label}: ${value}`);
      return h(`article.history-entry${contractor ? '.contractor' : '.client'}`,
        h('div.entry-title', h('strong', contractor ? 'Contractor update' : 'Client response'), date && h('span.muted', date)),
        h('div.pills', pill('Status', String(e.status || '').trim()),
          pill('By', String(e.responder || '').trim() || (contractor ? 'Contractor' : 'Client')),
          pill('Signed', String(e.signature || '').trim())),
        String(e.comment || '').trim() && h('p', h('span.caption', 'Comment'), ' ', String(e.comment).trim()),
        String(e.rejected_value_note || '').trim() && h('p.dark-amber', String(e.rejected_value_note).trim()));
    }));
}

function breakdownPanel(line, link) {
  const items = line.breakdown_items || [];
  const issued = new Date(line.breakdown_issued_at || '');
  return h('section.breakdown', { 'aria-label': 'Contractor cost breakdown' },
    h('div.entry-title', h('h4', 'Contractor cost breakdown'),
      !Number.isNaN(issued.getTime()) && h('span.muted', `Resubmitted ${new Intl.DateTimeFormat('en-GB',
        { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' }).format(issued)}`)),
    items.length > 0 && h('div.table-scroll', { tabindex: '0', role: 'region', 'aria-label': 'Breakdown items' },
      h('table', h('thead', h('tr', ['Category', 'Description', 'Qty', 'Unit', 'Rate', 'Total'].map((c) => h('th', { scope: 'col' }, c)))),
        h('tbody', items.map((i) => h('tr', h('td', i.category ?? ''), h('td', i.description ?? ''), h('td', i.quantity ?? ''),
          h('td', i.unit ?? ''), h('td', rules.moneyText(rules.money(i.rate))),
          h('td', rules.moneyText(rules.money(i.quantity) * rules.money(i.rate)))))))),
    h('p.breakdown-total', `Breakdown total: ${rules.moneyText(rules.breakdownTotal(line))}`),
    String(line.breakdown_notes || '').trim() && h('p', String(line.breakdown_notes).trim()),
    (line.breakdown_attachments || []).length > 0 && h('div.pills', (line.breakdown_attachments || []).map((a) =>
      attachmentButton(a, link))));
}

// Opens one breakdown file in a new tab through the token-checking evidence function.
function attachmentButton(attachment, link) {
  const name = attachment.file_name || 'Attachment';
  return h('button.button.outlined', { type: 'button', onclick: async () => {
    try {
      window.open(await reviewFileUrl(link.projectId, link.token, attachment.storage_path || ''), '_blank', 'noopener');
    } catch (error) {
      toast(`The attachment could not open. ${error.message}`);
    }
  } }, `${attachment.content_type === 'application/pdf' ? 'PDF' : 'Image'}: ${name}`);
}

function evidencePanel(references) {
  const images = references.filter((r) => String(r).startsWith('data:image/') && /,./.test(r));
  const others = references.filter((r) => !String(r).startsWith('data:image/')).map((r) => String(r).trim()).filter(Boolean);
  if (!images.length && !others.length) return null;
  return h('section.evidence', { 'aria-label': 'Variation evidence' },
    h('div.entry-title', h('h4', 'Variation evidence'), h('span.muted', `${plural(images.length, 'photo')} attached`)),
    images.length > 0 && h('div.photo-row', images.map((src, i) => photoTile(src, `Variation photo ${i + 1}`))),
    others.map((r, i) => h('p.reference', `${i + 1}. ${r}`)));
}

function lineCard(line, onEdit, link) {
  const flagged = rules.contractorUpdatedSinceResponse(line);
  const history = rules.journalForDisplay(line).slice().reverse().slice(0, 5);
  const meta = [String(line.requested_by || '').trim() && `Requested by ${String(line.requested_by).trim()}`,
    String(line.requested_date || '').trim() && `on ${String(line.requested_date).trim()}`,
    String(line.bq_ref || '').trim() && `B/Q ${String(line.bq_ref).trim()}`].filter(Boolean).join(' | ');
  const description = String(line.description || '').trim() || 'No description recorded';
  const chip = (label, amount) => h('div.money-chip', h('span.metric-label', label), h('span.chip-value', rules.moneyText(amount)));
  const current = rules.clientResponseValue(line.client_status);
  const comment = h('textarea', { rows: '3', name: 'client-comment', value: line.client_comment || '',
    oninput: (e) => { line.client_comment = e.target.value; onEdit(); } });
  const select = h('select', { name: 'client-response', style: { borderColor: rules.ragColour(current) },
    onchange: (e) => {
      line.client_status = e.target.value || 'Pending';
      line.status = rules.statusFromClientResponse(line.client_status);
      e.target.style.borderColor = rules.ragColour(line.client_status);
      onEdit();
    } }, rules.RESPONSES.map((r) => h('option', { value: r, selected: r === current }, rules.ragLabel(r))));
  return h(`article.line-card${flagged ? '.flagged' : ''}`, { 'aria-label': `${String(line.item || '').trim() || '-'} ${description}` },
    h('div.line-head',
      h('div.identity', h('span.item-ref', String(line.item || '').trim() || '-'),
        h('div', h('h3.line-title', description), meta && h('p.muted', meta),
          flagged && h('span.tag.amber', 'Updated since latest client response'))),
      h('div.chips', chip('Value', rules.lineValue(line)), chip('Omit', rules.money(line.omit)), chip('Add', rules.money(line.add)))),
    (history.length > 0 || flagged) && historyPanel(history, flagged),
    String(line.breakdown_issued_at || '').trim() && breakdownPanel(line, link),
    (line.photo_urls || []).length > 0 && evidencePanel(line.photo_urls),
    h('div.answer-row', field('Client comment / dispute', comment, 'wide'), field('RAG response', select)));
}

function section(title, subtitle, lines, accent, onEdit, link) {
  return h('section.panel.light.register', { 'aria-label': title },
    h('div.section-head', h('span.bar', { style: { background: accent }, 'aria-hidden': 'true' }),
      h('div', h('h2', title), h('p.muted', subtitle))),
    lines.length ? lines.map((l) => lineCard(l, onEdit, link)) : h('p.muted.empty-lines', 'No lines to review.'));
}

export async function open(route) {
  let loaded;
  try {
    loaded = await load(route);
  } catch (error) {
    show(h('div.column', h('div.logo-box.small', h('span.logo-name', 'Pellorin')),
      h('section.notice.danger.lock', { role: 'alert' }, h('h1', 'Secure review link required'),
        h('p', friendly(error.message) || 'This commercial review cannot be opened without a valid client token.'))));
    return;
  }
  const { document, project } = loaded;
  const statement = rules.statementView(document, route.financialStatement);
  const state = { submitting: false, submitted: false, error: null };
  const name = h('input', { type: 'text', name: 'name', autocomplete: 'organization' });
  const signature = h('input', { type: 'text', name: 'signature', autocomplete: 'name' });
  const notices = h('div.notices', { 'aria-live': 'polite' });
  const submit = h('button.button.primary.submit', { type: 'button' }, 'Submit review');

  const render = () => {
    notices.replaceChildren(
      state.error ? notice('danger', 'Review could not save', state.error) : '',
      state.submitted ? notice('success', 'Review submitted',
        'Your comments and approval responses have been sent back to the Pellorin commercial statement.') : '');
    submit.disabled = state.submitting;
    submit.textContent = state.submitting ? 'Submitting' : 'Submit review';
  };
  const edited = () => { if (state.submitted) { state.submitted = false; render(); } };

  submit.addEventListener('click', async () => {
    if (state.submitting) return;
    state.submitting = true;
    render();
    rules.applySubmission(statement, new Date().toISOString(), name.value.trim(), signature.value.trim());
    try {
      const reply = await rpc('submit_commercial_review', { p_project_id: route.projectId, p_token: route.token.trim(),
        p_statement_json: document });
      if (reply && reply.ok === false) throw new Error(reply.message || 'The review could not be submitted.');
      state.submitted = true;
    } catch (error) {
      state.error = friendly(error.message);
    }
    state.submitting = false;
    render();
  });

  const allowances = (statement.provisional_sums || []).filter(rules.isReviewableAllowance);
  const link = { projectId: route.projectId, token: route.token.trim() };
  const pdf = await storedPdf(route);
  const download = pdf && (async () => {
    try {
      await downloadPdf(link, pdf, rules.pdfFileName(project, statement));
    } catch (error) {
      toast(`The PDF could not be downloaded. ${error.message}`);
    }
  });
  show(h('div.column',
    header(project, rules.totals(project, statement), statement.document_defaults, download),
    notices,
    h('section.panel.light.reviewer', { 'aria-label': 'Reviewer' },
      field('Your name / company', name), field('Typed signature', signature)),
    allowances.length > 0 && section('Allowances register', 'Review each substantiated allowance and leave a clear response.',
      allowances, '#0EA5E9', edited, link),
    section('Change control register', 'Approve, dispute or request clarification on each proposed change.',
      statement.variations || [], '#F59E0B', edited, link),
    h('div.submit-row', submit),
    h('p.footer-note', 'Produced with Pellorin')));
  render();
}
