-- Bid approval notifications: a tender's bid / no-bid decision pack issued to one approver with
-- copies to other members, one row per recipient and issue. Preconstruction members issue them; a
-- recipient reads their own rows and marks them read; the approver answers through
-- respond_bid_approval, which records the decision on the tender and tells the copied recipients.

create table public.intelligence_bid_approval_notifications (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  tender_id uuid not null references public.intelligence_tenders (id) on delete cascade,
  opportunity_id uuid references public.intelligence_opportunities (id) on delete set null,
  recipient_user_id uuid not null references auth.users (id) on delete cascade,
  recipient_name text,
  notification_role text not null default 'cc' check (notification_role in ('approver', 'cc')),
  status text not null default 'pending'
    check (status in ('pending', 'bid', 'conditional_bid', 'no_bid', 'outcome_available', 'withdrawn')),
  recommendation text check (recommendation in ('bid', 'conditionalBid', 'noBid')),
  decision_snapshot jsonb not null default '{}'::jsonb check (jsonb_typeof(decision_snapshot) = 'object'),
  sent_by uuid references auth.users (id) on delete set null,
  sent_at timestamptz not null default now(),
  read_at timestamptz,
  decision_outcome text check (decision_outcome in ('bid', 'conditional_bid', 'no_bid')),
  response_notes text,
  responded_at timestamptz
);
create index intelligence_bid_approval_notifications_inbox_idx
  on public.intelligence_bid_approval_notifications (workspace_id, recipient_user_id, read_at);
create index intelligence_bid_approval_notifications_tender_idx
  on public.intelligence_bid_approval_notifications (tender_id, notification_role);
create index intelligence_bid_approval_notifications_recipient_idx
  on public.intelligence_bid_approval_notifications (recipient_user_id, tender_id);

-- Whether a user is an active member of a workspace, whoever asks (a sender cannot read every
-- colleague's membership row).
create or replace function app_private.is_active_member_of(p_workspace_id uuid, p_user_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.workspace_members m
                 where m.workspace_id = p_workspace_id and m.user_id = p_user_id
                   and public.app_is_active_status(m.status))
$$;
revoke all on function app_private.is_active_member_of(uuid, uuid) from public, anon;
grant execute on function app_private.is_active_member_of(uuid, uuid) to authenticated, service_role;

-- The sender and the sending time come from the database, never from the client.
create or replace function app_private.intelligence_bid_approval_notifications_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    new.sent_by := auth.uid();
    new.sent_at := now();
  end if;
  return new;
end;
$$;
create trigger intelligence_bid_approval_notifications_guard
  before insert on public.intelligence_bid_approval_notifications
  for each row execute function app_private.intelligence_bid_approval_notifications_guard();
revoke all on function app_private.intelligence_bid_approval_notifications_guard() from public, anon, authenticated;

alter table public.intelligence_bid_approval_notifications enable row level security;

create policy intelligence_bid_approval_notifications_select on public.intelligence_bid_approval_notifications
  for select to authenticated
  using (recipient_user_id = (select auth.uid()));

-- A new row is unanswered and unread, for a tender (and lead) of its workspace, sent by one of the
-- workspace's preconstruction members to one of its active members.
create policy intelligence_bid_approval_notifications_insert on public.intelligence_bid_approval_notifications
  for insert to authenticated
  with check (public.can_manage_preconstruction(workspace_id)
              and app_private.tender_workspace(tender_id) = workspace_id
              and app_private.is_active_member_of(workspace_id, recipient_user_id)
              and (opportunity_id is null
                   or exists (select 1 from public.intelligence_opportunities o
                              where o.id = intelligence_bid_approval_notifications.opportunity_id
                                and o.workspace_id = intelligence_bid_approval_notifications.workspace_id))
              and status = 'pending' and read_at is null and decision_outcome is null
              and response_notes is null and responded_at is null);

-- A recipient marks their own rows read; read_at is the only column a client may change.
create policy intelligence_bid_approval_notifications_update on public.intelligence_bid_approval_notifications
  for update to authenticated
  using (recipient_user_id = (select auth.uid()))
  with check (recipient_user_id = (select auth.uid()));

revoke all on public.intelligence_bid_approval_notifications from anon, authenticated;
grant select, insert on public.intelligence_bid_approval_notifications to authenticated;
grant update (read_at) on public.intelligence_bid_approval_notifications to authenticated;
grant all on public.intelligence_bid_approval_notifications to service_role;

-- A recipient sees the tender a notification names (its name and client head the inbox row),
-- whether or not they work on preconstruction; the margin stays behind its own grant.
create policy intelligence_tenders_select_bid_recipient on public.intelligence_tenders for select to authenticated
  using (id in (select n.tender_id from public.intelligence_bid_approval_notifications n
                where n.recipient_user_id = (select auth.uid())));

-- Records the approver's decision in one transaction at the database's time: answers the
-- caller's own pending approver row, opens or closes the tender's bid gate (a conditional bid
-- opens it as "bid"), adds the tender event and turns every copied row of the tender, from every
-- issue, into an unread notice of the outcome. Two approvers of separate issues who answer at once
-- end last-writer-wins on the tender and the copied rows.
create or replace function public.respond_bid_approval(p_notification_id uuid, p_decision text,
                                                       p_notes text default '') returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  answered public.intelligence_bid_approval_notifications%rowtype;
  answered_at timestamptz := now();
  gate text;
  label text;
  notes text := btrim(coalesce(p_notes, ''));
begin
  if auth.uid() is null then
    raise exception 'Sign in to record a bid decision.' using errcode = '42501';
  end if;
  if p_decision is null or p_decision not in ('bid', 'conditional_bid', 'no_bid') then
    raise exception 'Choose Bid, Conditional Bid or No Bid.' using errcode = '22023';
  end if;
  select * into answered from public.intelligence_bid_approval_notifications
   where id = p_notification_id for update;
  if not found or answered.recipient_user_id <> auth.uid() or answered.notification_role <> 'approver'
     or not app_private.is_active_member_of(answered.workspace_id, auth.uid()) then
    raise exception 'Only the approver of this decision pack can record its decision.' using errcode = '42501';
  end if;
  if answered.status <> 'pending' then
    raise exception 'This decision pack has already been answered.' using errcode = '55000';
  end if;

  gate := case when p_decision = 'no_bid' then 'no_bid' else 'bid' end;
  label := case p_decision when 'no_bid' then 'No Bid' when 'conditional_bid' then 'Conditional Bid' else 'Bid' end;

  update public.intelligence_bid_approval_notifications
     set status = p_decision, decision_outcome = p_decision, response_notes = notes, responded_at = answered_at
   where id = answered.id;
  update public.intelligence_tenders
     set bid_gate_status = gate, updated_at = answered_at
   where id = answered.tender_id;
  insert into public.intelligence_tender_events (workspace_id, tender_id, event_type, summary, new_values,
                                                  recorded_by, recorded_at)
  values (answered.workspace_id, answered.tender_id, 'bid_decision_recorded',
          label || ' decision recorded. ' || notes,
          jsonb_build_object('bid_gate_status', gate, 'decision', p_decision, 'response_notes', notes),
          auth.uid(), answered_at);
  update public.intelligence_bid_approval_notifications
     set status = 'outcome_available', decision_outcome = p_decision, response_notes = notes,
         responded_at = answered_at, read_at = null
   where tender_id = answered.tender_id and notification_role = 'cc';
end;
$$;
revoke all on function public.respond_bid_approval(uuid, text, text) from public, anon;
grant execute on function public.respond_bid_approval(uuid, text, text) to authenticated, service_role;
