-- The company title-block defaults (one document per workspace) and the generic key/value rows of
-- app_settings, which other areas use too. Ids of app_settings rows carry their scope:
--   "workspace:<uuid>:<name>"  members of the workspace read, company administrators write;
--   "project:<uuid>:<name>"    members who may see the project read, those who may edit it write;
--   "user:<uuid>:<name>"       the user alone reads and writes;
--   any other id               global rows: every signed-in user reads, no client writes.
-- An id that starts like a scoped one but does not carry a valid uuid belongs to nobody.

create table public.workspace_branding (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null unique references public.workspaces (id) on delete cascade,
  settings jsonb not null,
  updated_by uuid null,
  updated_at timestamptz not null default now()
);

create table public.app_settings (
  id text primary key,
  value jsonb not null,
  updated_at timestamptz not null default now()
);

alter table public.workspace_branding enable row level security;
alter table public.app_settings enable row level security;

-- workspace_branding: active members read; company administrators write, and a write names its
-- writer (or nobody), never another user.
create policy workspace_branding_select on public.workspace_branding for select
  using (public.is_active_workspace_member(workspace_id));
create policy workspace_branding_insert on public.workspace_branding for insert
  with check (public.is_company_admin(workspace_id) and (updated_by is null or updated_by = auth.uid()));
create policy workspace_branding_update on public.workspace_branding for update
  using (public.is_company_admin(workspace_id))
  with check (public.is_company_admin(workspace_id) and (updated_by is null or updated_by = auth.uid()));

-- The uuid of a scoped id ("<scope>:<uuid>:<name>"), or null when the id has another shape. The
-- shape is checked before the cast, so a malformed id is refused, never an error.
create or replace function public.app_settings_scope_id(p_id text, p_scope text) returns uuid
language plpgsql immutable
set search_path = ''
as $$
begin
  if p_scope not in ('workspace', 'project', 'user') or p_id is null
     or p_id !~ ('^' || p_scope || ':[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}:.+$') then
    return null;
  end if;
  return split_part(p_id, ':', 2)::uuid;
end;
$$;

-- Who may read ('read') or write ('write') the row of an id, for the caller.
create or replace function public.app_settings_allowed(p_id text, p_access text) returns boolean
language plpgsql stable
set search_path = ''
as $$
declare
  scoped uuid;
begin
  if auth.uid() is null then
    return false;
  end if;
  scoped := public.app_settings_scope_id(p_id, 'workspace');
  if scoped is not null then
    return case when p_access = 'read' then public.is_active_workspace_member(scoped)
                else public.is_company_admin(scoped) end;
  end if;
  scoped := public.app_settings_scope_id(p_id, 'project');
  if scoped is not null then
    return public.can_access_project(scoped, case when p_access = 'read' then 'view' else 'edit' end);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'user');
  if scoped is not null then
    return scoped = auth.uid();
  end if;
  if p_id ~ '^(workspace|project|user):' then
    return false;
  end if;
  return p_access = 'read';
end;
$$;

create policy app_settings_select on public.app_settings for select
  using (public.app_settings_allowed(id, 'read'));
create policy app_settings_insert on public.app_settings for insert
  with check (public.app_settings_allowed(id, 'write'));
create policy app_settings_update on public.app_settings for update
  using (public.app_settings_allowed(id, 'write'))
  with check (public.app_settings_allowed(id, 'write'));

revoke all on public.workspace_branding, public.app_settings from anon;
revoke delete, truncate, references, trigger on public.workspace_branding, public.app_settings from authenticated;
