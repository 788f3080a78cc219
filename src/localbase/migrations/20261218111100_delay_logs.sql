-- The legacy delay register: rows written by earlier tools and read by the app, which never writes
-- them. Made only where missing, so a hosted backend that has the table keeps its own.
create table if not exists public.delay_logs (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  issue text,
  responsible_party text,
  due_date date,
  status text,
  impact text,
  created_by text,
  created_at timestamptz not null default now()
);

create index if not exists delay_logs_project_created_idx on public.delay_logs (project_id, created_at desc);

alter table public.delay_logs enable row level security;

-- Members who may see the project read its rows; there is no write policy, and no write grant.
drop policy if exists delay_logs_select on public.delay_logs;
create policy delay_logs_select on public.delay_logs for select to authenticated
  using (public.can_access_project(project_id, 'view'));

revoke all on public.delay_logs from anon;
revoke insert, update, delete, truncate, references, trigger on public.delay_logs from authenticated;
grant select on public.delay_logs to authenticated;
