// The statement rules the review page needs, kept as the desktop keeps them: response values,
// the line status a response gives, the figures, and what a submission writes into a line.

export const RESPONSES = ['Pending', 'Approved', 'Disputed', 'Rejected', 'Needs clarification', 'Breakdown requested'];
const RAG = { Approved: ['Green', '#22C55E'], Disputed: ['Red', '#EF4444'], Rejected: ['Red', '#EF4444'] };

const str = (v) => (v == null ? '' : String(v));

export function clientResponseValue(text) {
  const t = str(text).trim();
  const normalised = t.toLowerCase() === 'agreed' ? 'Approved' : t;
  return RESPONSES.includes(normalised) ? normalised : 'Pending';
}

export function statusFromClientResponse(text) {
  const answer = clientResponseValue(text);
  return answer === 'Needs clarification' || answer === 'Breakdown requested' ? 'Client review' : answer;
}

export const ragLabel = (r) => `${(RAG[r] || ['Amber'])[0]} - ${r}`;
export const ragColour = (r) => (RAG[r] || ['Amber', '#F59E0B'])[1];

// Money as typed in a statement: a number, "1,200.50", "£300" or "-40"; anything else is 0.
export function money(value) {
  if (typeof value === 'number') return value;
  const text = str(value).trim();
  if (!text) return 0;
  const digits = text.replace(/[^0-9.\-]/g, '');
  const n = parseFloat(digits);
  return Number.isFinite(n) ? n : 0;
}

export function moneyText(amount) {
  const pence = Math.round(amount * 100);
  const magnitude = Math.abs(pence);
  const pounds = Math.floor(magnitude / 100).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `${pence < 0 ? '-' : ''}GBP ${pounds}.${String(magnitude % 100).padStart(2, '0')}`;
}

function effectiveStatus(line) {
  return str(line.client_status).trim() ? statusFromClientResponse(line.client_status) : str(line.status);
}
const rejected = (line) => effectiveStatus(line).toLowerCase().includes('rejected');
const omitOf = (line) => (rejected(line) ? 0 : money(line.omit));
const addOf = (line) => (rejected(line) ? 0 : money(line.add));

export const lineValue = (line) => {
  const q = money(line.quantity);
  const r = money(line.rate);
  return q === 0 || r === 0 ? 0 : q * r;
};

export const isReviewableAllowance = (line) => Math.abs(money(line.omit)) > 0.0001 || Math.abs(money(line.add)) > 0.0001;

function movement(lines, counts) {
  let total = 0;
  for (const line of lines) {
    const lowered = effectiveStatus(line).toLowerCase();
    if (lowered.includes('rejected') || !counts(lowered)) continue;
    total += addOf(line) - omitOf(line);
  }
  return total;
}

function contractSum(project) {
  const loi = Number(project.letter_of_intent_value) || 0;
  const po = Number(project.purchase_order_value) || 0;
  if (loi > 0 || po > 0) return loi + po;
  if (project.contract_value != null) return Number(project.contract_value) || 0;
  return Number(project.original_tender_sum) || 0;
}

// The statement under review: one financial statement's lines when the link names one of several.
export function statementView(document, statementId) {
  const statements = document.financial_statements || [];
  if (!statementId || statements.length <= 1) return document;
  const found = statements.find((s) => s.id === statementId);
  if (!found) return document;
  const ofIt = (lines) => (lines || []).filter((l) => l.financial_statement_id === statementId);
  return { ...document, financial_statements: [found], provisional_sums: ofIt(document.provisional_sums),
    variations: ofIt(document.variations),
    valuation_invoice_entries: (document.valuation_invoice_entries || []).filter((e) => e.work_package === statementId) };
}

export function totals(project, statement) {
  const statements = statement.financial_statements || [];
  const sum = statements.length ? statements.reduce((t, s) => t + money(s.authorised_value), 0) : contractSum(project);
  const lines = [...(statement.provisional_sums || []), ...(statement.variations || [])];
  const approved = movement(lines, (s) => s.includes('approved') || s.includes('agreed'));
  const pending = movement(lines, (s) => s.includes('pending') || s.includes('review') || s.includes('disputed'));
  const potential = sum + approved + pending;
  return { contractSum: sum, approvedMovement: approved, pendingMovement: pending,
    grossTotal: potential + (potential * money(statement.vat_rate)) / 100 };
}

export function breakdownTotal(line) {
  const items = line.breakdown_items || [];
  if (items.length) return items.reduce((t, i) => t + money(i.quantity) * money(i.rate), 0);
  return ['breakdown_materials', 'breakdown_labour', 'breakdown_plant', 'breakdown_subcontractors',
    'breakdown_overheads_profit', 'breakdown_other'].reduce((t, k) => t + money(line[k]), 0);
}

const isContractor = (e) => str(e.role).trim().toLowerCase() === 'contractor';
const isLinkIssue = (e) => /link issued/i.test(str(e.status));
const time = (t) => { const d = new Date(str(t)); return Number.isNaN(d.getTime()) ? null : d; };

function fallbackClientEntry(line) {
  const status = clientResponseValue(line.client_status);
  if (!str(line.client_comment).trim() && !str(line.client_responder).trim() && !str(line.client_signature).trim()
      && !str(line.client_responded_at).trim() && status === 'Pending') return null;
  return { role: 'client', status, comment: str(line.client_comment).trim(), responder: str(line.client_responder).trim(),
    signature: str(line.client_signature).trim(), created_at: str(line.client_responded_at).trim(),
    rejected_value_note: str(line.rejected_value_note) };
}

export function journalForDisplay(line) {
  const shown = (line.communication_journal || []).filter((e) => e && !isLinkIssue(e));
  if (!shown.some((e) => !isContractor(e))) {
    const fallback = fallbackClientEntry(line);
    if (fallback) shown.push(fallback);
  }
  return shown;
}

// A contractor entry later than the latest client response.
export function contractorUpdatedSinceResponse(line) {
  const entries = journalForDisplay(line);
  const latest = (pred) => entries.filter(pred).map((e) => time(e.created_at)).filter(Boolean).sort((a, b) => b - a)[0];
  const client = latest((e) => !isContractor(e));
  const contractor = latest(isContractor);
  return Boolean(client && contractor && contractor > client);
}

export function isContractorEntry(entry) { return isContractor(entry); }

function appendClientEntry(line, now, responder, signature) {
  const entry = { role: 'client', status: clientResponseValue(line.client_status), comment: str(line.client_comment).trim(),
    responder: responder.trim(), signature: signature.trim(), created_at: now };
  if (entry.status === 'Pending' && !entry.comment && !entry.responder && !entry.signature) return;
  const latest = (line.communication_journal || []).filter((e) => !isContractor(e)).at(-1);
  if (latest && str(latest.status).trim() === entry.status && str(latest.comment).trim() === entry.comment
      && (!entry.responder || str(latest.responder).trim() === entry.responder)
      && (!entry.signature || str(latest.signature).trim() === entry.signature)) return;
  line.communication_journal = [...(line.communication_journal || []), entry];
}

// Writes a submission into every line of the statement: the response and the status it gives;
// a line the client was shown and answered also gets the stamp and a journal entry.
export function applySubmission(statement, now, responder, signature) {
  const lines = [...(statement.provisional_sums || []).map((l) => [l, isReviewableAllowance(l)]),
    ...(statement.variations || []).map((l) => [l, true])];
  for (const [line, shown] of lines) {
    const v = clientResponseValue(line.client_status);
    const answered = str(line.client_comment).trim() !== '' || v !== 'Pending';
    line.client_status = v;
    line.status = statusFromClientResponse(v);
    if (!shown || !answered) continue;
    line.client_responder = responder;
    line.client_signature = signature;
    line.client_responded_at = now;
    appendClientEntry(line, now, responder, signature);
  }
}

// A file name part as the desktop writes it: lower case, each run of anything but a-z and 0-9 one
// "-", none at either end; "pellorin" when nothing is left.
export function fileSafe(text) {
  const safe = str(text).trim().toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return safe || 'pellorin';
}

// The only financial statement's name, else "Combined project".
export function statementLabel(statement) {
  const statements = statement.financial_statements || [];
  const name = statements.length === 1 ? str(statements[0].name).trim() : '';
  return name || 'Combined project';
}

// "<project>-<statement label>-financial-statement.pdf", both parts file-safe.
export const pdfFileName = (project, statement) =>
  `${fileSafe(project.project_name)}-${fileSafe(statementLabel(statement))}-financial-statement.pdf`;
