-- Project records: the one table behind actions, requests for information, snags, site notes and
-- the other record kinds; who may edit a project's records (can_edit_project_feature); the private
-- photo bucket "project-media", whose first path segment is the project id; and the removal of a
-- deleted record's stored photos.

-- Whether the caller may edit one feature of a project. Features without a permission of their
-- own ("actions", "design", ...) need the project's edit right.
create or replace function public.can_edit_project_feature(target_project_id uuid, target_feature text)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select case lower(btrim(coalesce(target_feature, '')))
             when 'programme' then public.can_write_programme(p.id)
             when 'variations' then public.has_project_access(p.id, p.workspace_id, 'manage_variations')
             when 'delays' then public.has_project_access(p.id, p.workspace_id, 'manage_delays')
             when 'reports' then public.has_project_access(p.id, p.workspace_id, 'generate_reports')
             when 'commercial' then public.has_project_access(p.id, p.workspace_id, 'view_commercial')
                                    and public.has_project_access(p.id, p.workspace_id, 'edit')
             else public.has_project_access(p.id, p.workspace_id, 'edit')
           end
    from public.projects p where p.id = target_project_id), false)
$$;

revoke all on function public.can_edit_project_feature(uuid, text) from public, anon;
grant execute on function public.can_edit_project_feature(uuid, text) to authenticated, service_role;

create table if not exists public.project_action_items (
  id text primary key check (btrim(id) <> ''),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete cascade,
  reference text,
  source text not null default 'Site meeting',
  category text not null default 'Action',
  title text not null default 'Untitled action',
  details text,
  owner_type text not null default 'TBC / under review',
  owner_name text,
  owner_company text,
  raised_by text,
  raised_at date not null default current_date,
  due_at date,
  closed_at date,
  status text not null default 'Open',
  priority text not null default 'Amber',
  risk_allocation text not null default 'TBC / under review',
  linked_programme_task_id text,
  linked_programme_activity text,
  linked_commercial_reference text,
  delay_days_claimed bigint not null default 0,
  delay_days_agreed bigint not null default 0,
  cost_impact numeric not null default 0,
  requires_client_response boolean not null default false,
  evidence_note text,
  photo_urls text[] not null default '{}',
  client_status text not null default 'Pending',
  client_comment text,
  client_responder text,
  client_signature text,
  client_responded_at timestamptz,
  client_submission_reviewed_at timestamptz,
  client_journal jsonb not null default '[]'::jsonb check (jsonb_typeof(client_journal) = 'array'),
  tags text[] not null default '{}',
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists project_action_items_project_idx on public.project_action_items (project_id);
create index if not exists project_action_items_tags_idx on public.project_action_items using gin (tags);

-- The record belongs to its project's company whatever the writer sends, and the server stamps
-- every change with the clock's own time, so two saves in one transaction still differ.
create or replace function app_private.project_action_items_stamp() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  new.workspace_id := (select p.workspace_id from public.projects p where p.id = new.project_id);
  if tg_op = 'UPDATE' then
    new.updated_at := clock_timestamp();
    new.created_at := old.created_at;
    new.created_by := old.created_by;
  else
    new.created_at := clock_timestamp();
    new.updated_at := new.created_at;
  end if;
  return new;
end;
$$;
revoke all on function app_private.project_action_items_stamp() from public, anon;

create trigger project_action_items_stamp before insert or update on public.project_action_items
  for each row execute function app_private.project_action_items_stamp();

alter table public.project_action_items enable row level security;

create policy project_action_items_select on public.project_action_items for select
  using (public.can_access_project(project_id, 'view'));
create policy project_action_items_insert on public.project_action_items for insert
  with check (public.can_edit_project_feature(project_id, 'actions'));
create policy project_action_items_update on public.project_action_items for update
  using (public.can_edit_project_feature(project_id, 'actions'))
  with check (public.can_edit_project_feature(project_id, 'actions'));
create policy project_action_items_delete on public.project_action_items for delete
  using (public.can_edit_project_feature(project_id, 'actions'));

revoke all on public.project_action_items from anon;
revoke truncate, references, trigger on public.project_action_items from authenticated;

-- Photos: a private bucket; an object's first path segment is its project's id. Reading needs
-- access to that project, writing the right to edit its records.
insert into storage.buckets (id, name, public) values ('project-media', 'project-media', false)
  on conflict (id) do nothing;

create or replace function app_private.project_media_allowed(p_name text, p_write boolean) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_project uuid;
begin
  if p_name !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/.' then
    return false;
  end if;
  v_project := split_part(p_name, '/', 1)::uuid;
  if p_write then
    return public.can_edit_project_feature(v_project, 'actions');
  end if;
  return public.can_access_project(v_project, 'view');
end;
$$;
revoke all on function app_private.project_media_allowed(text, boolean) from public, anon;
grant execute on function app_private.project_media_allowed(text, boolean) to authenticated, service_role;

create policy project_media_select on storage.objects for select
  using (bucket_id = 'project-media' and app_private.project_media_allowed(name, false));
create policy project_media_insert on storage.objects for insert
  with check (bucket_id = 'project-media' and app_private.project_media_allowed(name, true));
create policy project_media_update on storage.objects for update
  using (bucket_id = 'project-media' and app_private.project_media_allowed(name, true))
  with check (bucket_id = 'project-media' and app_private.project_media_allowed(name, true));
create policy project_media_delete on storage.objects for delete
  using (bucket_id = 'project-media' and app_private.project_media_allowed(name, true));

-- Every stored-media path a record refers to (photo list and any text inside the journal).
create or replace function app_private.project_action_media_paths(p_photo_urls text[], p_journal jsonb)
returns setof text
language sql immutable
set search_path = ''
as $$
  select distinct substr(ref, 25)
  from (
    select unnest(coalesce(p_photo_urls, '{}')) as ref
    union all
    select j #>> '{}' from jsonb_path_query(coalesce(p_journal, '[]'::jsonb), 'strict $.**') as j
    where jsonb_typeof(j) = 'string'
  ) refs
  where ref like 'storage://project-media/%'
$$;

-- A deleted record takes its stored photos with it, unless another record of the project still
-- refers to them. Only objects under the record's own project folder are touched.
create or replace function app_private.project_action_items_remove_media() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  delete from storage.objects o
  where o.bucket_id = 'project-media'
    and o.name in (select app_private.project_action_media_paths(old.photo_urls, old.client_journal))
    and o.name like old.project_id::text || '/%'
    and not exists (
      select 1 from public.project_action_items r
      where r.project_id = old.project_id and r.id <> old.id
        and o.name in (select app_private.project_action_media_paths(r.photo_urls, r.client_journal)));
  return old;
end;
$$;
revoke all on function app_private.project_action_items_remove_media() from public, anon;

create trigger project_action_items_remove_media after delete on public.project_action_items
  for each row execute function app_private.project_action_items_remove_media();
