-- The platform company's statutory due dates and their reminders. Platform administrators read, add
-- and change them (no deletes); a reminder goes to every platform administrator 14 days before each
-- open deadline, once, and again after its due date changes or it is reopened.

create table public.platform_filing_deadlines (
  id uuid primary key,
  kind text not null check (kind in ('vat_return', 'vat_payment', 'corporation_tax_payment', 'company_tax_return',
                                     'confirmation_statement', 'annual_accounts', 'other')),
  title text not null check (btrim(title) <> '' and char_length(title) <= 120),
  due_on date not null,
  is_complete boolean not null default false,
  reminded_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index platform_filing_deadlines_open_idx on public.platform_filing_deadlines (due_on)
  where not is_complete and reminded_at is null;

-- A new due date, or a deadline opened again, is reminded again.
create or replace function app_private.touch_platform_filing_deadline() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  if new.due_on is distinct from old.due_on or (old.is_complete and not new.is_complete) then
    new.reminded_at := null;
  end if;
  return new;
end;
$$;
revoke all on function app_private.touch_platform_filing_deadline() from public, anon, authenticated;

create trigger platform_filing_deadlines_touch before update on public.platform_filing_deadlines
  for each row execute function app_private.touch_platform_filing_deadline();

alter table public.platform_filing_deadlines enable row level security;
revoke all on public.platform_filing_deadlines from anon, authenticated;
-- The reminder stamp and the times are the database's own.
grant select on public.platform_filing_deadlines to authenticated;
grant insert (id, kind, title, due_on, is_complete) on public.platform_filing_deadlines to authenticated;
grant update (kind, title, due_on, is_complete) on public.platform_filing_deadlines to authenticated;

create policy platform_filing_deadlines_admin_select on public.platform_filing_deadlines
  for select to authenticated using ((select public.is_platform_admin()));
create policy platform_filing_deadlines_admin_insert on public.platform_filing_deadlines
  for insert to authenticated with check ((select public.is_platform_admin()));
create policy platform_filing_deadlines_admin_update on public.platform_filing_deadlines
  for update to authenticated using ((select public.is_platform_admin()))
  with check ((select public.is_platform_admin()));

-- Reminds each open deadline whose reminder date (14 days before it is due, by the UK calendar
-- date of p_now) has come and that has not been reminded: one notification for every platform
-- administrator, the deadline stamped. Answers the deadlines reminded, so that the caller can
-- mail the owner. Two runs at once remind each deadline once.
create or replace function public.app_send_filing_deadline_reminders(p_now timestamptz)
returns table (deadline_id uuid, title text, due_on date)
language plpgsql security definer
set search_path = ''
as $$
#variable_conflict use_column
declare
  today date := (coalesce(p_now, now()) at time zone 'Europe/London')::date;
begin
  return query
  with due as (
    select d.id from public.platform_filing_deadlines d
     where not d.is_complete and d.reminded_at is null and d.due_on - 14 <= today
     for update skip locked
  ), stamped as (
    update public.platform_filing_deadlines d
       set reminded_at = coalesce(p_now, now())
      from due
     where d.id = due.id
    returning d.id, d.title, d.due_on
  ), notified as (
    insert into public.user_notifications (recipient_id, kind, title, body)
    select a.user_id, 'filing_deadline', s.title, 'Due ' || to_char(s.due_on, 'FMDD Mon YYYY')
      from stamped s cross join (select distinct p.user_id from public.platform_admins p) a
    returning 1
  )
  select s.id, s.title, s.due_on from stamped s order by s.due_on, s.id;
end;
$$;
revoke all on function public.app_send_filing_deadline_reminders(timestamptz) from public, anon, authenticated;
grant execute on function public.app_send_filing_deadline_reminders(timestamptz) to service_role;
