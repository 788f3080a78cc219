-- The report export log on the backend: one row per issued PDF that a computer uploaded, and the
-- PDFs in the private bucket "report-exports" under "<project>/<entry>/<file>". Members who see a
-- project read its rows; rows of commercial reports (financial statements, close-out reviews with
-- the cost position) and their PDFs only the members who may read the commercial document. A row is
-- written by its own author for a project they see in its own workspace; nothing is deleted through
-- the API. Older rows carry only five columns (the rest of the entry travels in storage_path), so
-- every other column is nullable. A stored insert whose answer was lost is retried as a new row:
-- readers merge rows by client_entry_id, so nothing here is unique but the row id.

create table public.report_exports (
  id uuid primary key default gen_random_uuid(),
  client_entry_id text,
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null,
  report_type text not null,
  title text,
  reference text,
  issued_to text,
  issued_by text,
  issue_status text,
  revision_reference text,
  revision_series_key text,
  revision_sequence integer,
  supersedes_client_entry_id text,
  period_start timestamptz,
  period_end timestamptz,
  file_name text,
  file_size_bytes bigint,
  file_sha256 text,
  storage_path text,
  generated_at timestamptz not null,
  created_by uuid not null default auth.uid(),
  created_at timestamptz not null default now()
);

create index report_exports_project_generated on public.report_exports (project_id, generated_at desc);

-- Whether the caller may read the project's log rows of this report type.
create or replace function app_private.can_read_report_export(p_project_id uuid, p_report_type text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.can_access_project(p_project_id, 'view')
     and (coalesce(p_report_type, '') not in ('Commercial', 'Project Close-Out Review')
          or app_private.can_read_commercial_document(p_project_id))
$$;
revoke all on function app_private.can_read_report_export(uuid, text) from public, anon;
grant execute on function app_private.can_read_report_export(uuid, text) to authenticated, service_role;

-- Whether the row's workspace is its project's.
create or replace function app_private.report_export_in_project_workspace(p_project_id uuid, p_workspace_id uuid)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.projects p where p.id = p_project_id and p.workspace_id = p_workspace_id)
$$;
revoke all on function app_private.report_export_in_project_workspace(uuid, uuid) from public, anon;
grant execute on function app_private.report_export_in_project_workspace(uuid, uuid) to authenticated, service_role;

-- A row's author, project and workspace never change.
create or replace function app_private.report_exports_keep_owner() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.created_by is distinct from old.created_by or new.project_id is distinct from old.project_id
     or new.workspace_id is distinct from old.workspace_id or new.created_at is distinct from old.created_at then
    raise exception 'A report export keeps its author, project and workspace.' using errcode = '42501';
  end if;
  return new;
end
$$;
revoke all on function app_private.report_exports_keep_owner() from public, anon, authenticated;

create trigger report_exports_keep_owner before update on public.report_exports
  for each row execute function app_private.report_exports_keep_owner();

alter table public.report_exports enable row level security;

create policy report_exports_select on public.report_exports for select to authenticated
  using ((select app_private.can_read_report_export(project_id, report_type)));
create policy report_exports_insert on public.report_exports for insert to authenticated
  with check (created_by = (select auth.uid())
              and (select app_private.can_read_report_export(project_id, report_type))
              and (select app_private.report_export_in_project_workspace(project_id, workspace_id)));
create policy report_exports_update on public.report_exports for update to authenticated
  using (created_by = (select auth.uid()) and (select app_private.can_read_report_export(project_id, report_type)))
  with check (created_by = (select auth.uid())
              and (select app_private.can_read_report_export(project_id, report_type))
              and (select app_private.report_export_in_project_workspace(project_id, workspace_id)));

revoke all on public.report_exports from anon, authenticated;
grant select, insert, update on public.report_exports to authenticated;

insert into storage.buckets (id, name, public)
values ('report-exports', 'report-exports', false)
on conflict (id) do nothing;

-- The project a report export object belongs to, when its name has the form above; else none.
create or replace function app_private.report_export_object_project(p_name text) returns uuid
language sql immutable
set search_path = ''
as $$
  select case
    when p_name ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[^/]+/[^/]+$'
         and split_part(p_name, '/', 2) not in ('.', '..') and split_part(p_name, '/', 3) not in ('.', '..')
      then split_part(p_name, '/', 1)::uuid
  end
$$;
revoke all on function app_private.report_export_object_project(text) from public, anon;
grant execute on function app_private.report_export_object_project(text) to authenticated, service_role;

-- Objects are added for a project the caller sees and never replaced (no update policy). The uploader
-- reads its own object before a row names it (a retry compares the stored bytes); everyone else only
-- through a row they may read. Only the uploader removes one (an upload whose row an older table
-- refused).
create policy report_exports_objects_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'report-exports'
              and public.can_access_project(app_private.report_export_object_project(name), 'view'));
create policy report_exports_objects_select on storage.objects for select to authenticated
  using (bucket_id = 'report-exports'
         and (owner = (select auth.uid())
              or exists (select 1 from public.report_exports r
                         where r.storage_path = storage.objects.name
                           and r.project_id = app_private.report_export_object_project(storage.objects.name))));
create policy report_exports_objects_delete on storage.objects for delete to authenticated
  using (bucket_id = 'report-exports' and owner = (select auth.uid()));
