-- Company checklist templates: one standard list of items per company and sheet ("tender:bid-no-bid",
-- "design:management", "health-check:<route>", ...). Every member of the company may read them;
-- only members trusted with procurement (company administrators included) may write them.
-- A replacement is guarded by the version the writer read, so that of two people replacing the same
-- template at once only the first succeeds.

create table if not exists public.company_checklist_templates (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  sheet_key text not null check (btrim(sheet_key) <> ''),
  entries jsonb not null default '[]'::jsonb check (jsonb_typeof(entries) = 'array'),
  version integer not null default 1 check (version >= 1),
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  updated_by uuid default auth.uid(),
  unique (workspace_id, sheet_key)
);

-- The server keeps the revision: a new row starts at 1, every update raises it by one whatever the
-- writer sends, and a row never moves to another company or sheet.
create or replace function app_private.company_checklist_templates_stamp() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if tg_op = 'UPDATE' then
    new.workspace_id := old.workspace_id;
    new.sheet_key := old.sheet_key;
    new.version := old.version + 1;
    new.created_at := old.created_at;
    new.created_by := old.created_by;
    new.updated_at := clock_timestamp();
    new.updated_by := auth.uid();
  else
    new.version := 1;
    new.created_at := clock_timestamp();
    new.updated_at := new.created_at;
    new.created_by := auth.uid();
    new.updated_by := auth.uid();
  end if;
  return new;
end;
$$;
revoke all on function app_private.company_checklist_templates_stamp() from public, anon;

create trigger company_checklist_templates_stamp before insert or update on public.company_checklist_templates
  for each row execute function app_private.company_checklist_templates_stamp();

alter table public.company_checklist_templates enable row level security;

create policy company_checklist_templates_select on public.company_checklist_templates for select
  using (public.is_active_workspace_member(workspace_id));
create policy company_checklist_templates_insert on public.company_checklist_templates for insert
  with check (public.can_manage_procurement(workspace_id));
create policy company_checklist_templates_update on public.company_checklist_templates for update
  using (public.can_manage_procurement(workspace_id))
  with check (public.can_manage_procurement(workspace_id));
create policy company_checklist_templates_delete on public.company_checklist_templates for delete
  using (public.can_manage_procurement(workspace_id));

revoke all on public.company_checklist_templates from anon;
revoke truncate, references, trigger on public.company_checklist_templates from authenticated;

-- Saves a company template in one step and answers its new version. Without an expected version the
-- template must not exist yet (a row that another person saved first is a lost race); with one, the
-- stored row must still carry that version. A lost race fails with 40001, missing rights with 42501.
create or replace function public.replace_company_checklist_template(
  p_workspace_id uuid, p_sheet_key text, p_entries jsonb, p_expected_version integer)
returns integer
language plpgsql
set search_path = ''
as $$
declare
  v_version integer;
begin
  if not public.can_manage_procurement(p_workspace_id) then
    raise exception 'You do not have permission to change company templates.' using errcode = '42501';
  end if;
  if p_sheet_key is null or btrim(p_sheet_key) = '' then
    raise exception 'A template needs a sheet key.' using errcode = '22023';
  end if;
  if p_entries is null or jsonb_typeof(p_entries) <> 'array' then
    raise exception 'Template entries must be a list.' using errcode = '22023';
  end if;
  if p_expected_version is null then
    insert into public.company_checklist_templates (workspace_id, sheet_key, entries)
    values (p_workspace_id, p_sheet_key, p_entries)
    on conflict (workspace_id, sheet_key) do nothing
    returning version into v_version;
  else
    update public.company_checklist_templates t
       set entries = p_entries
     where t.workspace_id = p_workspace_id and t.sheet_key = p_sheet_key and t.version = p_expected_version
    returning t.version into v_version;
  end if;
  if v_version is null then
    raise exception 'The company template was changed by someone else.' using errcode = '40001';
  end if;
  return v_version;
end;
$$;

revoke all on function public.replace_company_checklist_template(uuid, text, jsonb, integer) from public, anon;
grant execute on function public.replace_company_checklist_template(uuid, text, jsonb, integer)
  to authenticated, service_role;
